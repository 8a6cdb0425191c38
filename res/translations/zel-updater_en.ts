<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>CAboutBox</name>
    <message>
        <source>バージョン情報 ZEL-K720T firmware updater</source>
        <translation>About ZEL-K720T firmware updater</translation>
    </message>
    <message>
        <source>プログラムのアイコン</source>
        <translation>Program icon</translation>
    </message>
    <message>
        <source>ZEL-K720T firmware updater のアイコン</source>
        <translation>The icon of ZEL-K720T firmware updater</translation>
    </message>
    <message>
        <source>プログラムの名前とバージョン</source>
        <translation>The program&apos;s name and version</translation>
    </message>
    <message>
        <source>ZEL-K720T firmware updater Version 1.30</source>
        <translation>ZEL-K720T firmware updater Version 1.30</translation>
    </message>
    <message>
        <source>バージョン情報を閉じます</source>
        <translation>Closes the About box</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>著作権の表示</source>
        <translation>Copyright notice</translation>
    </message>
    <message>
        <source>Copyright (C) ZEL Home Systems</source>
        <translation>Copyright (C) ZEL Home Systems</translation>
    </message>
</context>
<context>
    <name>CDlgProg</name>
    <message>
        <source>アップデート対象を探しています。</source>
        <translation>Searching for the unit to update.</translation>
    </message>
    <message>
        <source>検索の状況</source>
        <translation>State of the search</translation>
    </message>
    <message>
        <source>検索の進み具合</source>
        <translation>Search progress</translation>
    </message>
    <message>
        <source>親機の検索に使える時間のうち、過ぎた時間</source>
        <translation>How much of the time allowed for the search has passed</translation>
    </message>
    <message>
        <source>検索をやめて元のウィンドウに戻ります</source>
        <translation>Stops the search and returns to the main window</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>考えられる原因</source>
        <translation>Likely cause</translation>
    </message>
    <message>
        <source>見つからなかった理由として最も考えられることと、その対処</source>
        <translation>The most likely reason why nothing was found, and what to do about it</translation>
    </message>
    <message>
        <source>IPアドレス(&amp;I):</source>
        <translation>&amp;IP address:</translation>
    </message>
    <message>
        <source>親機のIPアドレス</source>
        <translation>Base unit IP address</translation>
    </message>
    <message>
        <source>ルーターの機器一覧などで確かめた親機のIPアドレスを入力します</source>
        <translation>Type the base unit&apos;s IP address, as the router&apos;s list of devices shows it</translation>
    </message>
    <message>
        <source>例: 192.168.1.20</source>
        <translation>e.g. 192.168.1.20</translation>
    </message>
    <message>
        <source>アドレスを指定して探す</source>
        <translation>Search this address</translation>
    </message>
    <message>
        <source>入力したアドレスに直接問い合わせて親機を探します</source>
        <translation>Asks the address typed directly whether the base unit is there</translation>
    </message>
    <message>
        <source>アドレスについてのお知らせ</source>
        <translation>About the address</translation>
    </message>
</context>
<context>
    <name>CZELUpdaterView</name>
    <message>
        <source>ファームウェア情報</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>ファームウェアのバージョン</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>このプログラムが親機に書き込むファームウェアの機種名とバージョン</source>
        <translation>The model and version of the firmware this program writes to the base unit</translation>
    </message>
    <message>
        <source>IPアドレス</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>親機のIPアドレス</source>
        <translation>Base unit IP address</translation>
    </message>
    <message>
        <source>アップデートしている親機のIPアドレス。親機が見つかるまでは空です。</source>
        <translation>The IP address of the base unit being updated; empty until the base unit is found.</translation>
    </message>
    <message>
        <source>アップデートの進み具合</source>
        <translation>Update progress</translation>
    </message>
    <message>
        <source>親機が受け取ったファームウェアのバイト数</source>
        <translation>How many bytes of the firmware the base unit has accepted</translation>
    </message>
</context>
<context>
    <name>Texts</name>
    <message>
        <source>ZEL-K720T firmware updater

ZELK720TUpdater
アップデートファイル (*.DAT)
.DAT
ZELUpdater.Document
アップデートファイル</source>
        <translation>ZEL-K720T firmware updater

ZELK720TUpdater
Update file (*.DAT)
.DAT
ZELUpdater.Document
Update file</translation>
    </message>
    <message>
        <source>アップデートできませんでした。</source>
        <translation>The update failed. </translation>
    </message>
    <message>
        <source>アップデート失敗</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>アップデートを完了しました。</source>
        <translation>The update is complete.</translation>
    </message>
    <message>
        <source>アップデート完了</source>
        <translation>Update complete</translation>
    </message>
    <message>
        <source>LANに接続されている親機を探しています。</source>
        <translation>Looking for the base unit on the LAN.</translation>
    </message>
    <message>
        <source>しばらくお待ちください。</source>
        <translation>Please wait.</translation>
    </message>
    <message>
        <source>親機が見つかりませんでした。親機がLANに接続されているかご確認ください。</source>
        <translation>The base unit was not found. Check that the base unit is connected to the LAN.</translation>
    </message>
    <message>
        <source>ボタンを押すと元のウィンドウに戻ります。</source>
        <translation>Press the button to return to the main window.</translation>
    </message>
    <message>
        <source>親機を接続したら、再度アップデートボタンを押してください。</source>
        <translation>Once the base unit is connected, press the update button again.</translation>
    </message>
    <message>
        <source>戻る</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>親機が見つかりませんでした。</source>
        <translation>The base unit was not found.</translation>
    </message>
    <message>
        <source>ソケットの初期化に失敗しました。</source>
        <translation>The socket could not be initialised.</translation>
    </message>
    <message>
        <source>子機を探しています。</source>
        <translation>Looking for the child unit.</translation>
    </message>
    <message>
        <source>子機が見つかりませんでした。</source>
        <translation>The child unit was not found.</translation>
    </message>
    <message>
        <source>子機が見つかりませんでした。子機が接続されているかご確認ください。</source>
        <translation>The child unit was not found. Check that the child unit is connected.</translation>
    </message>
    <message>
        <source>子機を接続したら、再度アップデートボタンを押してください。</source>
        <translation>Once the child unit is connected, press the update button again.</translation>
    </message>
    <message>
        <source>ZEL-K720T  </source>
        <translation>ZEL-K720T  </translation>
    </message>
    <message>
        <source>%1 を開けませんでした。</source>
        <translation>Cannot open %1.</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>ファイルを開く権限がありません。</source>
        <translation>No permission to open the file.</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>Not a regular file.</translation>
    </message>
    <message>
        <source>コマンドラインに指定できるファイルは 1 つだけです。</source>
        <translation>Only one file may be named on the command line.</translation>
    </message>
    <message>
        <source>使い方: zel-updater [ファイル]</source>
        <translation>Usage: zel-updater [FILE]</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>アプリケーションの終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>URLが不適切です。</source>
        <translation>Bad URL.</translation>
    </message>
    <message>
        <source>ZELUpdater</source>
        <translation>ZELUpdater</translation>
    </message>
    <message>
        <source>UDPポート%1を別のプログラム「%2」（PID %3）が使用しているため、応答を受け取れません。そのプログラムを終了してから、もう一度お試しください。</source>
        <translation>UDP port %1 is in use by another program, %2 (PID %3), so no answer can reach this one. Quit that program and try again.</translation>
    </message>
    <message>
        <source>UDPポート%1をユーザー「%2」のプログラムが使用しているため、応答を受け取れません。そのプログラムを終了してもらってから、もう一度お試しください。</source>
        <translation>UDP port %1 is in use by a program of the user %2, so no answer can reach this one. Have that program quit and try again.</translation>
    </message>
    <message>
        <source>UDPポート%1を別のプログラムが使用しているため、応答を受け取れません。そのプログラムを終了してから、もう一度お試しください。</source>
        <translation>UDP port %1 is in use by another program, so no answer can reach this one. Quit that program and try again.</translation>
    </message>
    <message>
        <source>IPv4アドレスを持つネットワークインターフェースが有効になっていないため、LAN上の機器に届きません。LANケーブルやWi-Fiの接続をご確認ください。</source>
        <translation>No network interface is up with an IPv4 address, so nothing on the LAN can be reached. Check the network cable or the Wi-Fi connection.</translation>
    </message>
    <message>
        <source>このコンピューターのファイアウォールが、UDPポート%1に届く応答を止めている可能性があります。管理者（root）として次のどちらかを実行すると受け取れるようになります。</source>
        <translation>A firewall on this computer may be dropping the answers that come to UDP port %1. To let them in, run one of these as root:</translation>
    </message>
    <message>
        <source>ファイアウォールの設定を変えない場合は、親機のIPアドレス（ルーターの機器一覧などで確認できます）を下に入力してください。</source>
        <translation>Or, leaving the firewall as it is, type the unit&apos;s IP address below (the router&apos;s list of devices shows it).</translation>
    </message>
    <message>
        <source>IPv4アドレスを「192.168.1.20」のような形で入力してください。</source>
        <translation>Type an IPv4 address, such as 192.168.1.20.</translation>
    </message>
    <message>
        <source>%1 はブロードキャストアドレスです。親機そのもののアドレスを入力してください。</source>
        <translation>%1 is a broadcast address. Type the unit&apos;s own address.</translation>
    </message>
    <message>
        <source>%1 はネットワークアドレスです。親機そのもののアドレスを入力してください。</source>
        <translation>%1 is a network address. Type the unit&apos;s own address.</translation>
    </message>
    <message>
        <source>%1 はこのコンピューター自身を指すアドレスです。親機のアドレスを入力してください。</source>
        <translation>%1 points to this computer itself. Type the unit&apos;s address.</translation>
    </message>
    <message>
        <source>%1 は機器に割り当てられるアドレスではありません。親機のアドレスを入力してください。</source>
        <translation>%1 is not an address a device can have. Type the unit&apos;s address.</translation>
    </message>
    <message>
        <source>%1 から応答がありませんでした。アドレスと親機の電源をご確認ください。</source>
        <translation>No answer came from %1. Check the address and that the unit is switched on.</translation>
    </message>
</context>
</TS>
