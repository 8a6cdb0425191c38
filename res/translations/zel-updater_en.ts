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
        <source>キャンセル</source>
        <translation>Cancel</translation>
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
    <message>
        <source>見つかった親機</source>
        <translation>Base units found</translation>
    </message>
    <message>
        <source>応答した親機の一覧。アップデートする親機を選びます</source>
        <translation>The base units that answered; choose the one to update</translation>
    </message>
    <message>
        <source>もう一度はじめから親機を探し、見つかればアップデートします</source>
        <translation>Searches for the base unit again from the start, and updates it when it is found</translation>
    </message>
    <message>
        <source>アップデート</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>一覧で選んだ親機をアップデートします</source>
        <translation>Updates the base unit chosen in the list</translation>
    </message>
    <message>
        <source>この親機をアップデート</source>
        <translation>Update this unit</translation>
    </message>
    <message>
        <source>何も送らずに元のウィンドウに戻ります</source>
        <translation>Returns to the main window without sending anything</translation>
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
    <message>
        <source>親機のファームウェアのバージョン</source>
        <translation>Base unit firmware version</translation>
    </message>
    <message>
        <source>親機が今動かしているバージョンと、アップデート後のバージョン。親機が見つかるまでは空です。</source>
        <translation>The version the base unit runs now and the version it will run after the update. Empty until the base unit is found.</translation>
    </message>
    <message>
        <source>アップデートの状況</source>
        <translation>Update status</translation>
    </message>
    <message>
        <source>送信中のブロックと注意。アップデートが始まるまでは空です。</source>
        <translation>The block being sent, and what to mind meanwhile. Empty until the update begins.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>ZEL-K720T の親機のファームウェアを、このプログラムが持つ %1 に
アップデートします。このコンピューターが親機と同じ LAN につながっていて、
親機の電源が入っている必要があります。親機は LAN 上で自動的に見つけます。
</source>
        <translation>Updates the firmware of the ZEL-K720T base unit to the version this program
carries (%1). This computer must be on the same LAN as the unit, and
the unit switched on; the program finds the unit on the LAN by itself.
</translation>
    </message>
    <message>
        <source>使い方: zel-updater [オプション]
  -h, --help     このヘルプを表示して終了します
  -v, --version  バージョンを表示して終了します
</source>
        <translation>Usage: zel-updater [OPTION]
  -h, --help     show this help and exit
  -v, --version  show the version and exit
</translation>
    </message>
    <message>
        <source>終了ステータス: 0 完了（ほかのコピーがすでに実行中のときも）; 1 起動の失敗、
またはディスプレイがない; 2 使い方の誤り; 128+N シグナル N で終了。転送中に
受け取ったシグナルでは、転送が終わってから、結果を標準エラー出力に書いて
0 か 1 で終了します。
親機の応答は UDP ポート %1 に届きます。ファイアウォールでこのポートを
開けてください。指定できるファイル、同時に 1 つだけ実行されること、
シグナル、ファイアウォールについては zel-updater(1) をご覧ください。
</source>
        <translation>Exit status: 0 done (also when another copy already runs); 1 failed start or
no display; 2 usage error; 128+N ended by signal N. A signal during the
transfer ends the program only once the transfer is done, with the outcome on
standard error and 0 or 1.
The unit&apos;s replies come to UDP port %1: a host firewall must let them in.
The file it may be given, the one copy that runs at a time, the signals and
the firewall: see zel-updater(1).
</translation>
    </message>
</context>
<context>
    <name>TerminalCommand</name>
    <message>
        <source>0.0.0.0/8 はホストを指しません</source>
        <translation>0.0.0.0/8 names no host</translation>
    </message>
    <message>
        <source>127.0.0.0/8 はこのコンピューター自身です</source>
        <translation>127.0.0.0/8 is this computer itself</translation>
    </message>
    <message>
        <source>マルチキャストアドレスです</source>
        <translation>that is a multicast address</translation>
    </message>
    <message>
        <source>予約済みのアドレスです</source>
        <translation>that is a reserved address</translation>
    </message>
    <message>
        <source>ブロードキャストアドレスです</source>
        <translation>that is the broadcast address</translation>
    </message>
    <message>
        <source>%1 のブロードキャストアドレスです</source>
        <translation>that is the broadcast address of %1</translation>
    </message>
    <message>
        <source>%1 のネットワークアドレスです</source>
        <translation>that is the network address of %1</translation>
    </message>
    <message>
        <source>--address には機器の IPv4 アドレスを 192.168.1.20 のように指定してください。&apos;%1&apos; は使えません。</source>
        <translation>--address wants a unit&apos;s IPv4 address, e.g. 192.168.1.20, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--address には機器の IPv4 アドレスを 192.168.1.20 のように指定してください。&apos;%1&apos; は使えません: %2。</source>
        <translation>--address wants a unit&apos;s IPv4 address, e.g. 192.168.1.20, not &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>コマンドを指定してください: probe、send、history</source>
        <translation>name a command: probe, send or history</translation>
    </message>
    <message>
        <source>余分な引数 &apos;%1&apos; があります</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; というコマンドはありません（probe、send、history のどれかです）</source>
        <translation>unknown command &apos;%1&apos; (probe, send or history)</translation>
    </message>
    <message>
        <source>history に付けられるオプションは --json だけです</source>
        <translation>history takes only --json</translation>
    </message>
    <message>
        <source>send に付けられる --address は 1 つだけです</source>
        <translation>send takes one --address</translation>
    </message>
    <message>
        <source>--timeout には 0 より大きい秒数を指定してください。&apos;%1&apos; は使えません。</source>
        <translation>--timeout wants seconds, more than 0, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--verify には 0 より大きい秒数を指定してください。&apos;%1&apos; は使えません。</source>
        <translation>--verify wants seconds, more than 0, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--yes、--verify、--allow-reinstall、--allow-older は send のオプションです</source>
        <translation>--yes, --verify, --allow-reinstall and --allow-older belong to send</translation>
    </message>
    <message>
        <source>--json は probe と history のオプションです</source>
        <translation>--json belongs to probe and history</translation>
    </message>
    <message>
        <source>使い方: zel-update probe [--address IP]... [--timeout S] [--json]
        zel-update send [--address IP] [--yes] [--allow-reinstall]
                        [--allow-older] [--verify[=S]] [--timeout S]
        zel-update history [--json]
        zel-update --help | --version
ZEL-K720T の親機のファームウェアを、内蔵のイメージ（%1）で端末から
アップデートします。zel-updater のウィンドウと同じ処理です。
</source>
        <translation>Usage: zel-update probe [--address IP]... [--timeout S] [--json]
       zel-update send [--address IP] [--yes] [--allow-reinstall]
                       [--allow-older] [--verify[=S]] [--timeout S]
       zel-update history [--json]
       zel-update --help | --version
Updates the firmware of the ZEL-K720T base unit from a terminal, with the
built-in image (%1), as the zel-updater window does.
</translation>
    </message>
    <message>
        <source>Ctrl+C で検索はすぐに終わります。ブロックの送信中は、1 回目の Ctrl+C では
警告を表示するだけで、3 秒以内に 2 回目を押すと送信中の要求を中止します。
SIGHUP、SIGTERM、SIGQUIT や出力先のパイプが閉じられたときも検索はすぐに
終わりますが、転送は打ち切りません。転送が終わってから、その結果の終了
ステータスで終了します。
</source>
        <translation>Ctrl+C ends a search at once. While blocks are being sent, a first Ctrl+C only
warns; a second one within 3 s aborts the request in flight. SIGHUP, SIGTERM,
SIGQUIT and a closed output pipe end a search at once too, but never cut a
transfer: the run ends once it is done, with the outcome&apos;s status.
</translation>
    </message>
    <message>
        <source>親機の応答は UDP ポート %1 に届きます。ファイアウォールでこのポートを
開けるか、--address で親機を指定してください。詳しくは zel-update(1) を
ご覧ください。
</source>
        <translation>The unit&apos;s replies come to UDP port %1: a host firewall must let them in, or
name the unit with --address. See zel-update(1).
</translation>
    </message>
    <message>
        <source>コマンド:
  probe          UDP の問い合わせに応答するすべての機器を、アドレス、
                 種類（親機または子機）、ファームウェアのバージョンとともに
                 一覧表示します
  send           親機を探し、イメージを 32 ブロックに分けて送ります。進み
                 具合を 1 行で表示します。複数の親機が応答したときは、
                 一覧にして、どれをアップデートするかを尋ねます
  history        ウィンドウと zel-update によるアップデートの記録を一覧表示
                 します（%1）
</source>
        <translation>Commands:
  probe          list every unit that answers the UDP probe: address, kind
                 (base unit or child unit) and firmware version
  send           find the base unit and send it the image in 32 blocks, with
                 a progress line; when several base units answer, list them
                 and ask which one to update
  history        list the update attempts of the window and of zel-update,
                 from %1
</translation>
    </message>
    <message>
        <source>オプション:
  --address IP   各インターフェースのブロードキャストアドレスの代わりに、
                 このアドレスへ直接（ユニキャストで）問い合わせます。probe
                 では繰り返し指定できます。ユニキャストの問い合わせは
                 ステートフルなファイアウォールを通ります。指定できない
                 のは、ローカルネットワーク自身のアドレスとブロードキャスト
                 アドレス、ループバック、0.0.0.0/8、マルチキャスト、
                 予約済みのアドレスです
  --timeout S    合わせて S 秒間探します。時間が残るかぎり検索を繰り返し、
                 send は親機が応答すると止まります［既定: インターフェース
                 またはアドレスごとに約 6 秒。毎回すべてに問い合わせます］
  --json         probe: 機器ごとに、history: 記録ごとに 1 行の JSON オブジェクト
  -y, --yes      send: 確認しません。標準入力が端末でないときに必要です。
                 複数の親機が応答したときは何も送りません（終了ステータス
                 8。--address で選んでください）。
                 親機がすでにイメージと同じか新しいバージョンで動作している
                 ときは、次のオプションがない限り何も送りません（終了
                 ステータス 2）:
  --allow-reinstall  send: --yes とともに、同じバージョンを再インストールします
  --allow-older  send: --yes とともに、より古いバージョンに戻します
  --verify[=S]   send: 最後のブロックのあと、0.25 秒ごとに親機に問い合わせ、
                 新しいバージョンで応答するのを待ちます。数えるのは、再起動
                 （応答が途絶える）後の応答か、更新前と違うバージョンの応答
                 だけです。S 秒で打ち切ります［%1 秒］
  -h, --help     このヘルプを表示して終了します
  -v, --version  バージョンを表示して終了します
</source>
        <translation>Options:
  --address IP   probe this address directly (unicast) instead of each
                 interface&apos;s broadcast address; repeatable for probe. A unicast
                 probe gets through a stateful host firewall. Refused: a local
                 network&apos;s own or broadcast address, loopback, 0.0.0.0/8,
                 multicast and reserved addresses
  --timeout S    search for S seconds in all, in as many passes as fit; send
                 stops once a base unit answers [about 6 s per interface or
                 address, each probed in every round]
  --json         probe: one JSON object per unit; history: per attempt
  -y, --yes      send: do not ask; needed when standard input is no terminal.
                 When several base units answer, nothing is sent (status 8:
                 choose one with --address). A unit that already runs the
                 image&apos;s version, or a newer one, is left alone (status 2)
                 unless:
  --allow-reinstall  send: with --yes, install the same version again
  --allow-older  send: with --yes, install over a newer version
  --verify[=S]   send: after the last block, probe the unit every 0.25 s until
                 it answers with the new version, after a restart (it went
                 silent) or with a version other than before; or S seconds pass
                 [%1]
  -h, --help     show this help and exit
  -v, --version  show the version and exit
</translation>
    </message>
    <message>
        <source>終了ステータス: 0 完了（--verify では確認済み）; 1 拒否、または転送の失敗;
2 使い方の誤り、または再インストールや古いバージョンのインストールを見送った;
3 機器が見つからない; 4 アップデーターの別のコピー（ウィンドウまたは
端末）が実行中; 5 未確認; 6 UDP ポート %1 を別のプログラムが使用中;
7 組み込みのアップデートデータが壊れている（何も送っていない）;
8 複数の親機が応答した（send --yes で --address なし）; 130 中断;
128+N シグナル N で終了。
history: 0 一覧を表示（空のときも）; 1 記録を読めなかった。
</source>
        <translation>Exit status: 0 done (and verified, if asked); 1 refused or failed transfer;
2 usage, or a reinstall or older version refused; 3 no unit found;
4 another copy of the updater (window or terminal) runs; 5 not verified;
6 UDP port %1 in use by another program; 7 the update data built into the
program is damaged (nothing sent); 8 several base units answered (send --yes
without --address); 130 interrupted; 128+N ended by signal N.
history: 0 listed (also when empty); 1 the history could not be read.
</translation>
    </message>
    <message>
        <source>このコンピューター自身のアドレスです</source>
        <translation>that is this computer&apos;s own address</translation>
    </message>
</context>
<context>
    <name>TerminalTexts</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>使い方は zel-update --help で表示できます。</source>
        <translation>Try &apos;zel-update --help&apos;.</translation>
    </message>
    <message>
        <source>%1間、機器を探しています…</source>
        <translation>Probing for units for %1…</translation>
    </message>
    <message>
        <source>機器を探しています（ネットワークインターフェースまたはアドレスごとに約 6 秒）…</source>
        <translation>Probing for units (about 6 s per network interface or address)…</translation>
    </message>
    <message>
        <source>親機</source>
        <translation>base unit</translation>
    </message>
    <message>
        <source>子機</source>
        <translation>child unit</translation>
    </message>
    <message>
        <source>親機のIPアドレスがわかる場合は、--address IP で指定してください。直接送る問い合わせは、このようなファイアウォールを通ります。</source>
        <translation>If you know the unit&apos;s address, name it with --address IP: a probe sent straight to it gets through such a firewall.</translation>
    </message>
    <message>
        <source>親機を探しています…</source>
        <translation>Searching for the base unit…</translation>
    </message>
    <message>
        <source>アップデートしますか？ [y/N] </source>
        <translation>Update? [y/N] </translation>
    </message>
    <message>
        <source>%1 はすでにイメージと同じ %2 で動作しています。</source>
        <translation>%1 already runs %2, the version of the image.</translation>
    </message>
    <message>
        <source>%1 はイメージの %3 より新しい %2 で動作しています。このまま進めると古いバージョンをインストールします。</source>
        <translation>%1 runs %2, newer than the image&apos;s %3: this would install an older version.</translation>
    </message>
    <message>
        <source>%1 をもう一度インストールしますか？ [y/N] </source>
        <translation>Install %1 again? [y/N] </translation>
    </message>
    <message>
        <source>古いバージョンの %1 をインストールしますか？ [y/N] </source>
        <translation>Install the older %1? [y/N] </translation>
    </message>
    <message>
        <source>何も送信していません。親機はすでにこのバージョンで動作しています。もう一度インストールするには --allow-reinstall を付けてください。</source>
        <translation>nothing sent: the unit already runs this version; add --allow-reinstall to install it again</translation>
    </message>
    <message>
        <source>何も送信していません。古いバージョンをインストールすることになります。そうするには --allow-older を付けてください。</source>
        <translation>nothing sent: this would install an older version; add --allow-older to do so</translation>
    </message>
    <message>
        <source>アップデートしませんでした。</source>
        <translation>Not updated.</translation>
    </message>
    <message>
        <source>アップデート中です。途中で止めないでください。それでも中止する場合は、3 秒以内にもう一度 Ctrl+C を押してください。</source>
        <translation>The update is running and should not be cut short; press Ctrl+C again within 3 s to abort it anyway.</translation>
    </message>
    <message>
        <source>%1/%2 ブロック  %3/%4 KiB</source>
        <translation>%1/%2 blocks  %3/%4 KiB</translation>
    </message>
    <message>
        <source>%1/%2 ブロック受け付け済み（%3/%4 KiB）</source>
        <translation>%1/%2 blocks accepted (%3/%4 KiB)</translation>
    </message>
    <message>
        <source>ブロック %1 が受け付けられませんでした。親機が受け付けたのは %3 ブロック中 %2 ブロックです。</source>
        <translation>Block %1 was not accepted; the unit took %2 of %3 blocks.</translation>
    </message>
    <message>
        <source>親機がブロックを受け付ける前に中断しました。アップデートは完了していません。</source>
        <translation>Interrupted before the unit accepted any block. The update is incomplete.</translation>
    </message>
    <message>
        <source>中断しました。親機が最後に受け付けたのはブロック %1 です（%3 ブロック中 %2 ブロック）。アップデートは完了していません。もう一度 zel-update send を実行してください。</source>
        <translation>Interrupted: the last block the unit accepted is block %1 (%2 of %3). The update is incomplete: run zel-update send again.</translation>
    </message>
    <message>
        <source>%2 が %3 以降のバージョンで応答するのを最大 %1待っています…</source>
        <translation>Waiting up to %1 for %2 to come back with %3 or later…</translation>
    </message>
    <message>
        <source>%1 が %2 で起動しました。</source>
        <translation>%1 now runs %2</translation>
    </message>
    <message>
        <source>%1 は %3以内に %2 以降のバージョンで応答しませんでした。応答がありません。</source>
        <translation>%1 did not come back with %2 or later within %3; it did not answer</translation>
    </message>
    <message>
        <source>%1 は %3以内に %2 以降のバージョンで応答しませんでした。%4 で応答しています。</source>
        <translation>%1 did not come back with %2 or later within %3; it answers with %4</translation>
    </message>
    <message>
        <source>%1 は %3以内に %2 以降のバージョンで応答しませんでした。%4 で応答していますが、%5</source>
        <translation>%1 did not come back with %2 or later within %3; it answers with %4, but %5</translation>
    </message>
    <message>
        <source>一度も応答が途絶えず、再起動したことが確かめられないため、この応答からはイメージが書き込まれたとは言えません。</source>
        <translation>it never stopped answering: it did not visibly restart, so its answer does not show that it took the image</translation>
    </message>
    <message>
        <source>%1 を保留しました。ブロックの送信中に打ち切ると、親機にイメージの一部だけが残ってしまうためです。転送が終わってから zel-update を終了します。</source>
        <translation>%1 held back: blocks are being sent, and cutting them short would leave the unit with part of an image; zel-update ends once the transfer has ended.</translation>
    </message>
    <message>
        <source>転送中に %2 を受け取ったため、%1 の応答は待ちません。アップデートは確認されていません。</source>
        <translation>Not waiting for %1 to come back: %2 came during the transfer. The update is not verified.</translation>
    </message>
    <message>
        <source>中断しました。</source>
        <translation>Interrupted.</translation>
    </message>
    <message>
        <source>%1 で終了しました。</source>
        <translation>Ended by %1.</translation>
    </message>
    <message>
        <source>標準入力が端末ではないため、確認できません。確認なしでアップデートするには --yes を付けてください。</source>
        <translation>standard input is not a terminal, so there is no one to ask: add --yes to update without the question</translation>
    </message>
    <message>
        <source>アップデーター（ウィンドウまたは zel-update）がすでに実行中です。終了してから、もう一度お試しください。</source>
        <translation>another copy of the updater (the window or zel-update) is running; try again once it has ended</translation>
    </message>
    <message>
        <source>ネットワークライブラリ（libcurl）を初期化できませんでした。</source>
        <translation>the network library (libcurl) could not be set up</translation>
    </message>
    <message>
        <source>実行中</source>
        <translation>running</translation>
    </message>
    <message>
        <source>途切れて未完了</source>
        <translation>cut: did not finish</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>done</translation>
    </message>
    <message>
        <source>ブロック %1 で拒否、Status = %2</source>
        <translation>refused at block %1, Status = %2</translation>
    </message>
    <message>
        <source>ブロック %1 で失敗、Status = %2</source>
        <translation>failed at block %1, Status = %2</translation>
    </message>
    <message>
        <source>ブロック %1 で失敗: %3、Status = %2</source>
        <translation>failed at block %1: %3, Status = %2</translation>
    </message>
    <message>
        <source>ブロック %1 で中止</source>
        <translation>aborted at block %1</translation>
    </message>
    <message>
        <source>、確認済み: %1</source>
        <translation>, verified: %1</translation>
    </message>
    <message>
        <source>、未確認（応答なし）</source>
        <translation>, not verified (no answer)</translation>
    </message>
    <message>
        <source>、未確認（%1 で応答）</source>
        <translation>, not verified (answers %1)</translation>
    </message>
    <message>
        <source>、確認を中断</source>
        <translation>, check interrupted</translation>
    </message>
    <message>
        <source>ウィンドウ</source>
        <translation>window</translation>
    </message>
    <message>
        <source>端末</source>
        <translation>terminal</translation>
    </message>
    <message>
        <source>開始日時</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>実行元</source>
        <translation>By</translation>
    </message>
    <message>
        <source>機器</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>更新前</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>ブロック</source>
        <translation>Blocks</translation>
    </message>
    <message>
        <source>所要時間</source>
        <translation>Took</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>アップデートの記録はまだありません（%1）。</source>
        <translation>No update has been recorded yet (%1).</translation>
    </message>
    <message>
        <source>%1: %2。この行は読み飛ばしました。</source>
        <translation>%1: %2; skipped</translation>
    </message>
    <message>
        <source>アップデートの記録を読めません: %1</source>
        <translation>cannot read the update history: %1</translation>
    </message>
    <message>
        <source>イメージは送信しましたが、アップデートは確認されていません。ポートが空いたら zel-update probe --address=%1 で親機のバージョンを確かめてください。</source>
        <translation>The image was sent, but the update is not verified: once the port is free, zel-update probe --address=%1 shows the unit&apos;s version.</translation>
    </message>
    <message>
        <source>終了を記録できず、完了したかどうか不明</source>
        <translation>may not have finished: its end could not be recorded</translation>
    </message>
    <message>
        <source>%1: ほかにも壊れた行が %2 行あり、読み飛ばしました。</source>
        <translation>%1: %2 more damaged lines skipped</translation>
    </message>
    <message>
        <source>送信せず（組み込みのアップデートデータが破損）</source>
        <translation>nothing sent (the built-in update data is damaged)</translation>
    </message>
    <message>
        <source>ユーザー %1、PID %2</source>
        <translation>user %1, PID %2</translation>
    </message>
    <message>
        <source>ユーザー %1</source>
        <translation>user %1</translation>
    </message>
    <message>
        <source>アップデーター（ウィンドウまたは zel-update）がすでに実行中です（%1）。終了してから、もう一度お試しください。</source>
        <translation>another copy of the updater (the window or zel-update) is running (%1); try again once it has ended</translation>
    </message>
    <message>
        <source>%1: 通常よりはるかに大きいため、古い %2 件の記録は表示していません。次のアップデートで切り詰めます。</source>
        <translation>%1: far larger than it should be: the %2 oldest attempts are not listed; the next update trims it</translation>
    </message>
    <message>
        <source>%1/%2 ブロック</source>
        <translation>%1/%2 blocks</translation>
    </message>
    <message>
        <source>取りやめ（何も送信していません）</source>
        <translation>declined, nothing sent</translation>
    </message>
    <message>
        <source>親機が %1 台応答しました。</source>
        <translation>%1 base units answered:</translation>
    </message>
    <message>
        <source>どの親機をアップデートしますか？ [1-%1、Enter で中止] </source>
        <translation>Which one should be updated? [1-%1, Enter for none] </translation>
    </message>
    <message>
        <source>1 から %1 までの番号を入力してください（Enter で中止します）。</source>
        <translation>Type a number from 1 to %1, or only Enter to update none.</translation>
    </message>
    <message>
        <source>何も送信していません。親機が %1 台応答したため、アップデートする親機を --address IP で指定してください:</source>
        <translation>nothing sent: %1 base units answered; choose the one to update with --address IP:</translation>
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
        <translation>Press Back to return to the main window.</translation>
    </message>
    <message>
        <source>親機を接続したら、再度アップデートボタンを押してください。</source>
        <translation>Once the base unit is connected, press the Update button again.</translation>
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
        <translation>Once the child unit is connected, press the Update button again.</translation>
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
    <message>
        <source>アップデート中のスリープとシャットダウンを止められません（%1）。アップデートは続けます。</source>
        <translation>sleep and shutdown are not held off during the update: %1; the update goes on</translation>
    </message>
    <message>
        <source>アップデートの記録を残せません（%1）。アップデートは続けます。</source>
        <translation>cannot keep the update history (%1); the update goes on</translation>
    </message>
    <message>
        <source>多重起動を防ぐロックを取れないまま実行します。別のアップデーターが同時に動く可能性があります: %1</source>
        <translation>running without the single-instance lock, so another copy could run beside this one: %1</translation>
    </message>
    <message>
        <source>%1 のアップデート（%2）は完了していません。もう一度アップデートしてください。</source>
        <translation>the update of %1 started %2 did not finish: run the update again</translation>
    </message>
    <message>
        <source>親機のアップデート（%1）は完了していません。もう一度アップデートしてください。</source>
        <translation>the update of the unit started %1 did not finish: run the update again</translation>
    </message>
    <message>
        <source>%1 に開始</source>
        <translation>at %1</translation>
    </message>
    <message>
        <source>開始日時は不明</source>
        <translation>at an unknown time</translation>
    </message>
    <message>
        <source>シグナル %1</source>
        <translation>signal %1</translation>
    </message>
    <message>
        <source>転送中に %1 を受け取りましたが、転送は最後まで続けました。</source>
        <translation>%1 came during the transfer, which went on to its end</translation>
    </message>
    <message>
        <source>ディスプレイがありません（DISPLAY か WAYLAND_DISPLAY、または QT_QPA_PLATFORM=offscreen を設定してください）</source>
        <translation>no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)</translation>
    </message>
    <message>
        <source>日本語の文字を含むフォントがインストールされていないため、文字が表示されません（fonts-ipafont-gothic をインストールしてください）</source>
        <translation>no font with Japanese characters is installed; texts will not show (install fonts-ipafont-gothic)</translation>
    </message>
    <message>
        <source>置く場所がありません（XDG_STATE_HOME も HOME もディレクトリを指していません）</source>
        <translation>no place for it: neither XDG_STATE_HOME nor HOME names a directory</translation>
    </message>
    <message>
        <source>%1: シンボリックリンクのため、たどりません</source>
        <translation>%1: a symbolic link, not followed</translation>
    </message>
    <message>
        <source>%1: 別のユーザーのものです</source>
        <translation>%1: belongs to another user</translation>
    </message>
    <message>
        <source>%1: 通常のファイルではありません</source>
        <translation>%1: not a regular file</translation>
    </message>
    <message>
        <source>%1: ロックを待つ間に何度も置き換えられました</source>
        <translation>%1: replaced too often while waiting for its lock</translation>
    </message>
    <message>
        <source>%1 行目: JSON のオブジェクトではありません</source>
        <translation>line %1: not a JSON object</translation>
    </message>
    <message>
        <source>%1 行目: 試行の ID がありません</source>
        <translation>line %1: no attempt id</translation>
    </message>
    <message>
        <source>%1 行目: 種類か値の正しくない項目があります</source>
        <translation>line %1: a field of the wrong kind or value</translation>
    </message>
    <message>
        <source>%1 行目: %2 KiB より長いため、読んでいません</source>
        <translation>line %1: longer than %2 KiB, not read</translation>
    </message>
    <message>
        <source>%1 行目: 途中で切れています（ディスクがいっぱいだった可能性があります）</source>
        <translation>line %1: cut short (the disk may have been full)</translation>
    </message>
    <message>
        <source>このアップデートの終了を記録できませんでした（%1）。記録には、完了していないアップデートとして残ることがあります。</source>
        <translation>the end of this update could not be recorded (%1): the history may tell of it as an update that did not finish</translation>
    </message>
    <message>
        <source>確認の結果を記録できませんでした（%1）。</source>
        <translation>the result of the check could not be recorded (%1)</translation>
    </message>
    <message>
        <source>%1 のアップデート（%2）は、終了を記録できなかったため、完了したかどうかわかりません。親機が %3 でなければ、もう一度アップデートしてください。</source>
        <translation>the update of %1 started %2 may not have finished (its end could not be recorded): if the unit does not run %3, run the update again</translation>
    </message>
    <message>
        <source>親機のアップデート（%1）は、終了を記録できなかったため、完了したかどうかわかりません。親機が %2 でなければ、もう一度アップデートしてください。</source>
        <translation>the update of the unit started %1 may not have finished (its end could not be recorded): if the unit does not run %2, run the update again</translation>
    </message>
    <message>
        <source>システムバスが応答しません</source>
        <translation>the system bus does not answer</translation>
    </message>
    <message>
        <source>システムバスがありません（%1）</source>
        <translation>no system bus (%1)</translation>
    </message>
    <message>
        <source>logind がロックを認めませんでした（%1）</source>
        <translation>logind did not grant it (%1)</translation>
    </message>
    <message>
        <source>logind の応答にファイル記述子がありませんでした</source>
        <translation>logind&apos;s answer held no descriptor</translation>
    </message>
    <message>
        <source>このプログラムに組み込まれたアップデートデータが壊れています。プログラムをインストールし直してください。</source>
        <translation>The update data built into this program is damaged. Reinstall the program.</translation>
    </message>
    <message>
        <source>ロック用のソケットを作れません（%1）</source>
        <translation>cannot make a socket for it (%1)</translation>
    </message>
    <message>
        <source>ロックの名前を登録できません（%1）</source>
        <translation>cannot bind its name (%1)</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>システムに許可されていません</source>
        <translation>the system does not allow it</translation>
    </message>
    <message>
        <source>このシステムでは Unix ドメインソケットを使えません</source>
        <translation>this system has no Unix domain sockets</translation>
    </message>
    <message>
        <source>エラー %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>%1 の親機のファームウェアをアップデートしています。途中で止めると、親機にイメージの一部だけが残ります</source>
        <translation>Updating the firmware of the base unit at %1; cut short, the unit would be left with part of an image</translation>
    </message>
    <message>
        <source>親機の応答は、ヘッダーが揃う前に終わりました。</source>
        <translation>the unit&apos;s answer ended before its head was complete</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>この親機はすでに %1 です。もう一度アップデートしますか？</source>
        <translation>This base unit already runs %1. Update it again?</translation>
    </message>
    <message>
        <source>この親機は %1 で、このアップデート（%2）より新しいバージョンです。古いバージョンに戻しますか？</source>
        <translation>This base unit runs %1, a newer version than this update (%2). Go back to the older version?</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>何も送信していません。</source>
        <translation>Nothing was sent.</translation>
    </message>
    <message>
        <source>ブロック %1/%2</source>
        <translation>Block %1/%2</translation>
    </message>
    <message>
        <source>%1&#x3000;%2</source>
        <translation>%1   %2</translation>
    </message>
    <message>
        <source>電源を切らないでください</source>
        <translation>Do not switch the unit off</translation>
    </message>
    <message>
        <source>アップデート中は閉じられません。</source>
        <translation>The window cannot close while the update runs.</translation>
    </message>
    <message>
        <source>UDPポート%1にデータグラムが %2 個届きましたが、親機の応答はありませんでした。届いているので、ファイアウォールは止めていません。ネットワーク上の別の機器がこのポートに送っています。親機の電源と、このLANへの接続をご確認ください。</source>
        <translation>%2 datagrams came to UDP port %1, but none was a unit&apos;s answer. As they came in, no firewall stops them: another device on the network sends to this port. Check that the base unit is on and connected to this LAN.</translation>
    </message>
    <message>
        <source>%1 に問い合わせています…</source>
        <translation>Asking %1…</translation>
    </message>
    <message>
        <source>%1 はこのコンピューター自身のアドレスです。親機のアドレスを入力してください。</source>
        <translation>%1 is this computer&apos;s own address. Type the unit&apos;s address.</translation>
    </message>
    <message>
        <source>複数の親機が見つかりました。</source>
        <translation>Several base units were found.</translation>
    </message>
    <message>
        <source>複数の親機が見つかりました。アップデートする親機を選んでください。</source>
        <translation>Several base units answered. Choose the one to update.</translation>
    </message>
    <message>
        <source>IPアドレス</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>ファームウェア</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>インターフェース</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>親機 %1、ファームウェア %2、インターフェース %3</source>
        <translation>Base unit %1, firmware %2, interface %3</translation>
    </message>
    <message>
        <source>親機を探してアップデート(&amp;U)</source>
        <translation>&amp;Find the unit and update</translation>
    </message>
    <message>
        <source>親機はブロック %1/%2 を受け付けませんでした。</source>
        <translation>The unit refused block %1 of %2.</translation>
    </message>
    <message>
        <source>ブロック %1/%2 への親機の応答を最後まで受け取れませんでした。</source>
        <translation>No whole answer to block %1 of %2 came from the unit.</translation>
    </message>
    <message>
        <source>親機の電源が入っていて、LANに接続されていることを確かめてから、もう一度アップデートしてください。</source>
        <translation>Check that the unit is switched on and connected to the LAN, then run the update again.</translation>
    </message>
</context>
</TS>
