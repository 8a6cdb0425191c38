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
</context>
</TS>
