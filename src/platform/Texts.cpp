/*
 * Gives each Text value its Japanese source text and, through Qt's translator, the wording in the
 * user's language. Tr takes the literal from SourceText and looks it up under kTextContext, so the
 * Japanese wording is both the fallback and the key of the catalog entry: a change to one
 * character here loses the translation until the catalogs follow. Placeholders such as %1 are
 * returned unfilled, and the caller puts the values in with QString::arg.
 */
#include "platform/Texts.h"

#include <QCoreApplication>

namespace platform {

// The result points to a string literal, valid for the whole run and not to be freed.
// QT_TRANSLATE_NOOP only marks the literal for lupdate, which reads the source without compiling
// it; hence the context is spelled out in each case, and it must stay equal to kTextContext or Tr
// would find no translation.
const char* SourceText(Text id) {
    // No default: a name without a text is a compiler warning.
    switch (id) {
    // Split at the line breaks this gives the title, an empty second field, ZELK720TUpdater, the
    // file filter, .DAT, ZELUpdater.Document and the file type's name. The two breaks in a row
    // hold the empty field's place; a translation that drops one shifts every field after it.
    case Text::DocumentTemplate:
        return QT_TRANSLATE_NOOP("Texts", "ZEL-K720T firmware updater\n\nZELK720TUpdater\n"
                                          "アップデートファイル (*.DAT)\n.DAT\n"
                                          "ZELUpdater.Document\nアップデートファイル");
    case Text::UpdateFailed:
        return QT_TRANSLATE_NOOP("Texts", "アップデートできませんでした。");
    case Text::UpdateFailedCaption:
        return QT_TRANSLATE_NOOP("Texts", "アップデート失敗");
    case Text::UpdateDone:
        return QT_TRANSLATE_NOOP("Texts", "アップデートを完了しました。");
    case Text::UpdateDoneCaption:
        return QT_TRANSLATE_NOOP("Texts", "アップデート完了");
    case Text::SearchingBaseUnit:
        return QT_TRANSLATE_NOOP("Texts", "LANに接続されている親機を探しています。");
    case Text::PleaseWait:
        return QT_TRANSLATE_NOOP("Texts", "しばらくお待ちください。");
    case Text::BaseUnitNotFound:
        return QT_TRANSLATE_NOOP(
            "Texts", "親機が見つかりませんでした。親機がLANに接続されているかご確認ください。");
    case Text::PressToGoBack:
        return QT_TRANSLATE_NOOP("Texts", "ボタンを押すと元のウィンドウに戻ります。");
    case Text::ConnectBaseUnitAndRetry:
        return QT_TRANSLATE_NOOP("Texts",
                                 "親機を接続したら、再度アップデートボタンを押してください。");
    case Text::GoBack:
        return QT_TRANSLATE_NOOP("Texts", "戻る");
    case Text::BaseUnitNotFoundCaption:
        return QT_TRANSLATE_NOOP("Texts", "親機が見つかりませんでした。");
    case Text::SocketInitFailed:
        return QT_TRANSLATE_NOOP("Texts", "ソケットの初期化に失敗しました。");
    case Text::SearchingChildUnit:
        return QT_TRANSLATE_NOOP("Texts", "子機を探しています。");
    case Text::ChildUnitNotFoundCaption:
        return QT_TRANSLATE_NOOP("Texts", "子機が見つかりませんでした。");
    case Text::ChildUnitNotFound:
        return QT_TRANSLATE_NOOP(
            "Texts", "子機が見つかりませんでした。子機が接続されているかご確認ください。");
    case Text::ConnectChildUnitAndRetry:
        return QT_TRANSLATE_NOOP("Texts",
                                 "子機を接続したら、再度アップデートボタンを押してください。");
    // The two spaces at the end belong to the text and to its catalog key.
    case Text::ModelName:
        return QT_TRANSLATE_NOOP("Texts", "ZEL-K720T  ");
    case Text::CannotOpenFile:
        return QT_TRANSLATE_NOOP("Texts", "%1 を開けませんでした。");
    case Text::FileNotFound:
        return QT_TRANSLATE_NOOP("Texts", "ファイルが見つかりません。");
    case Text::NoPermission:
        return QT_TRANSLATE_NOOP("Texts", "ファイルを開く権限がありません。");
    case Text::NotRegularFile:
        return QT_TRANSLATE_NOOP("Texts", "通常のファイルではありません。");
    case Text::OneFileOnly:
        return QT_TRANSLATE_NOOP("Texts", "コマンドラインに指定できるファイルは 1 つだけです。");
    case Text::Usage:
        return QT_TRANSLATE_NOOP("Texts", "使い方: zel-updater [ファイル]");
    // The letter after & is Qt's keyboard mnemonic, so Alt+F opens this menu. It stands in
    // brackets because the Japanese label has no Latin letter of its own to underline.
    case Text::FileMenu:
        return QT_TRANSLATE_NOOP("Texts", "ファイル(&F)");
    case Text::ExitItem:
        return QT_TRANSLATE_NOOP("Texts", "アプリケーションの終了(&X)");
    case Text::HelpMenu:
        return QT_TRANSLATE_NOOP("Texts", "ヘルプ(&H)");
    case Text::AboutItem:
        return QT_TRANSLATE_NOOP("Texts", "バージョン情報(&A)...");
    case Text::BadUrl:
        return QT_TRANSLATE_NOOP("Texts", "URLが不適切です。");
    case Text::AppTitle:
        return QT_TRANSLATE_NOOP("Texts", "ZELUpdater");
    // The program's name is free text. If the values go in through chained arg calls, a name that
    // contains "%3" is itself taken for a placeholder; one arg call with all the strings replaces
    // them in a single pass.
    case Text::PortInUseByProgram:
        return QT_TRANSLATE_NOOP("Texts",
                                 "UDPポート%1を別のプログラム「%2」（PID %3）が使用しているため、"
                                 "応答を受け取れません。そのプログラムを終了してから、"
                                 "もう一度お試しください。");
    // Asks the reader to have the program closed, not to close it, since it belongs to another
    // user.
    case Text::PortInUseByUser:
        return QT_TRANSLATE_NOOP("Texts",
                                 "UDPポート%1をユーザー「%2」のプログラムが使用しているため、"
                                 "応答を受け取れません。そのプログラムを終了してもらってから、"
                                 "もう一度お試しください。");
    case Text::PortInUse:
        return QT_TRANSLATE_NOOP("Texts", "UDPポート%1を別のプログラムが使用しているため、"
                                          "応答を受け取れません。そのプログラムを終了してから、"
                                          "もう一度お試しください。");
    case Text::NoInterface:
        return QT_TRANSLATE_NOOP("Texts",
                                 "IPv4アドレスを持つネットワークインターフェースが有効になって"
                                 "いないため、LAN上の機器に届きません。LANケーブルやWi-Fiの"
                                 "接続をご確認ください。");
    // Ends by saying that either one of the following will do, so the wording fits only with two
    // commands listed after it.
    case Text::FirewallMayDrop:
        return QT_TRANSLATE_NOOP("Texts",
                                 "このコンピューターのファイアウォールが、UDPポート%1に届く"
                                 "応答を止めている可能性があります。管理者（root）として次の"
                                 "どちらかを実行すると受け取れるようになります。");
    // Says that the address is to be typed below, so the text has to stand above the input field.
    case Text::TypeTheAddressInstead:
        return QT_TRANSLATE_NOOP("Texts", "ファイアウォールの設定を変えない場合は、親機のIPアドレス"
                                          "（ルーターの機器一覧などで確認できます）を下に入力して"
                                          "ください。");
    case Text::AddressNotIpv4:
        return QT_TRANSLATE_NOOP("Texts",
                                 "IPv4アドレスを「192.168.1.20」のような形で入力してください。");
    case Text::AddressIsBroadcast:
        return QT_TRANSLATE_NOOP(
            "Texts",
            "%1 はブロードキャストアドレスです。親機そのもののアドレスを入力してください。");
    case Text::AddressIsNetwork:
        return QT_TRANSLATE_NOOP(
            "Texts", "%1 はネットワークアドレスです。親機そのもののアドレスを入力してください。");
    case Text::AddressIsLoopback:
        return QT_TRANSLATE_NOOP("Texts", "%1 はこのコンピューター自身を指すアドレスです。"
                                          "親機のアドレスを入力してください。");
    case Text::AddressIsUnusable:
        return QT_TRANSLATE_NOOP("Texts", "%1 は機器に割り当てられるアドレスではありません。"
                                          "親機のアドレスを入力してください。");
    case Text::NoAnswerAtAddress:
        return QT_TRANSLATE_NOOP(
            "Texts", "%1 から応答がありませんでした。アドレスと親機の電源をご確認ください。");
    // The reason lands inside full-width brackets in mid-sentence, which is why the Sleep reasons
    // further down end without a full stop. The same holds for HistoryNotKept and the History
    // reasons.
    case Text::NoSleepLock:
        return QT_TRANSLATE_NOOP("Texts", "アップデート中のスリープとシャットダウンを"
                                          "止められません（%1）。アップデートは続けます。");
    case Text::HistoryNotKept:
        return QT_TRANSLATE_NOOP("Texts", "アップデートの記録を残せません（%1）。"
                                          "アップデートは続けます。");
    // Here the reason comes last, after a colon, and nothing closes the sentence behind it.
    case Text::LockUnavailable:
        return QT_TRANSLATE_NOOP(
            "Texts", "多重起動を防ぐロックを取れないまま実行します。別のアップデーターが"
                     "同時に動く可能性があります: %1");
    // %2 takes a whole phrase, StartedAt filled with a time or StartedAtUnknownTime, so those two
    // carry no full stop.
    case Text::CutAtAddress:
        return QT_TRANSLATE_NOOP("Texts", "%1 のアップデート（%2）は完了していません。"
                                          "もう一度アップデートしてください。");
    // Without an address the numbers move up: the start is %1 here but %2 in CutAtAddress, so the
    // two cannot share one list of arguments.
    case Text::CutOfUnit:
        return QT_TRANSLATE_NOOP("Texts", "親機のアップデート（%1）は完了していません。"
                                          "もう一度アップデートしてください。");
    case Text::StartedAt:
        return QT_TRANSLATE_NOOP("Texts", "%1 に開始");
    case Text::StartedAtUnknownTime:
        return QT_TRANSLATE_NOOP("Texts", "開始日時は不明");
    case Text::SignalNumber:
        return QT_TRANSLATE_NOOP("Texts", "シグナル %1");
    // Worded in the past tense, so it is true only once the transfer has ended.
    case Text::HeldBackTillTheEnd:
        return QT_TRANSLATE_NOOP("Texts", "転送中に %1 を受け取りましたが、転送は最後まで"
                                          "続けました。");
    // The variable names, like the package name in the next text, are typed by the reader as they
    // stand, so a translation must keep them unchanged.
    case Text::NoDisplay:
        return QT_TRANSLATE_NOOP("Texts", "ディスプレイがありません（DISPLAY か WAYLAND_DISPLAY、"
                                          "または QT_QPA_PLATFORM=offscreen を設定してください）");
    case Text::NoJapaneseFont:
        return QT_TRANSLATE_NOOP("Texts", "日本語の文字を含むフォントがインストールされていない"
                                          "ため、文字が表示されません"
                                          "（fonts-ipafont-gothic をインストールしてください）");
    case Text::ImageDamaged:
        return QT_TRANSLATE_NOOP("Texts", "このプログラムに組み込まれたアップデートデータが"
                                          "壊れています。プログラムをインストールし直して"
                                          "ください。");
    // Texts nest three deep here: "エラー EIO" from LockErrorNumber goes into these brackets, and the
    // result becomes %1 of LockUnavailable.
    case Text::LockNoSocket:
        return QT_TRANSLATE_NOOP("Texts", "ロック用のソケットを作れません（%1）");
    case Text::LockNameNotBound:
        return QT_TRANSLATE_NOOP("Texts", "ロックの名前を登録できません（%1）");
    case Text::LockErrorTooManyFiles:
        return QT_TRANSLATE_NOOP("Texts", "開いているファイルが多すぎます");
    case Text::LockErrorNoMemory:
        return QT_TRANSLATE_NOOP("Texts", "メモリが足りません");
    case Text::LockErrorNotPermitted:
        return QT_TRANSLATE_NOOP("Texts", "システムに許可されていません");
    case Text::LockErrorNoUnixSockets:
        return QT_TRANSLATE_NOOP("Texts", "このシステムでは Unix ドメインソケットを使えません");
    case Text::LockErrorNumber:
        return QT_TRANSLATE_NOOP("Texts", "エラー %1");
    case Text::HistoryNoPlace:
        return QT_TRANSLATE_NOOP("Texts", "置く場所がありません（XDG_STATE_HOME も HOME も"
                                          "ディレクトリを指していません）");
    // The path comes first and a colon follows, in this and the next three texts, so that a long
    // path does not split the reason.
    case Text::HistorySymbolicLink:
        return QT_TRANSLATE_NOOP("Texts", "%1: シンボリックリンクのため、たどりません");
    case Text::HistoryOtherUser:
        return QT_TRANSLATE_NOOP("Texts", "%1: 別のユーザーのものです");
    case Text::HistoryNotRegularFile:
        return QT_TRANSLATE_NOOP("Texts", "%1: 通常のファイルではありません");
    case Text::HistoryReplacedTooOften:
        return QT_TRANSLATE_NOOP("Texts", "%1: ロックを待つ間に何度も置き換えられました");
    case Text::HistoryLineNotAnObject:
        return QT_TRANSLATE_NOOP("Texts", "%1 行目: JSON のオブジェクトではありません");
    case Text::HistoryLineNoId:
        return QT_TRANSLATE_NOOP("Texts", "%1 行目: 試行の ID がありません");
    case Text::HistoryLineWrongField:
        return QT_TRANSLATE_NOOP("Texts", "%1 行目: 種類か値の正しくない項目があります");
    // %2 is in KiB, not bytes: a limit of 65536 bytes would be given as 64.
    case Text::HistoryLineTooLong:
        return QT_TRANSLATE_NOOP("Texts", "%1 行目: %2 KiB より長いため、読んでいません");
    case Text::HistoryLineCutShort:
        return QT_TRANSLATE_NOOP(
            "Texts", "%1 行目: 途中で切れています（ディスクがいっぱいだった可能性があります）");
    // Warns ahead that an update which did finish may later be listed as unfinished, because its
    // record lacks the end.
    case Text::HistoryEndNotKept:
        return QT_TRANSLATE_NOOP("Texts", "このアップデートの終了を記録できませんでした（%1）。"
                                          "記録には、完了していないアップデートとして残る"
                                          "ことがあります。");
    case Text::HistoryCheckNotKept:
        return QT_TRANSLATE_NOOP("Texts", "確認の結果を記録できませんでした（%1）。");
    // The advice hangs on the version: a unit that already shows %3 was updated, and only another
    // version calls for a new run.
    case Text::MayNotHaveFinishedAtAddress:
        return QT_TRANSLATE_NOOP("Texts", "%1 のアップデート（%2）は、終了を記録できなかった"
                                          "ため、完了したかどうかわかりません。親機が %3 で"
                                          "なければ、もう一度アップデートしてください。");
    // The version is %2 here, not %3, as there is no address to come first.
    case Text::MayNotHaveFinishedOfUnit:
        return QT_TRANSLATE_NOOP("Texts", "親機のアップデート（%1）は、終了を記録できなかった"
                                          "ため、完了したかどうかわかりません。親機が %2 で"
                                          "なければ、もう一度アップデートしてください。");
    // Has no placeholder, so SleepLockFailure::Describe leaves the detail out for this kind, as it
    // does for SleepNoDescriptor.
    case Text::SleepBusSilent:
        return QT_TRANSLATE_NOOP("Texts", "システムバスが応答しません");
    case Text::SleepNoBus:
        return QT_TRANSLATE_NOOP("Texts", "システムバスがありません（%1）");
    case Text::SleepNotGranted:
        return QT_TRANSLATE_NOOP("Texts", "logind がロックを認めませんでした（%1）");
    case Text::SleepNoDescriptor:
        return QT_TRANSLATE_NOOP("Texts", "logind の応答にファイル記述子がありませんでした");
    // SleepInhibitor::Reason fills in the address. The second sentence tells whoever is asked to
    // override the lock what that would cost: a unit left with part of an image.
    case Text::SleepLockReason:
        return QT_TRANSLATE_NOOP("Texts", "%1 の親機のファームウェアをアップデートしています。"
                                          "途中で止めると、親機にイメージの一部だけが残ります");
    case Text::AnswerHeadCut:
        return QT_TRANSLATE_NOOP("Texts", "親機の応答は、ヘッダーが揃う前に終わりました。");
    case Text::UnitVersionChange:
        return QT_TRANSLATE_NOOP("Texts", "%1 → %2");
    // One version is enough, since the unit's and the image's are the same; the downgrade question
    // has to name both.
    case Text::ReinstallQuestion:
        return QT_TRANSLATE_NOOP("Texts",
                                 "この親機はすでに %1 です。もう一度アップデートしますか？");
    case Text::DowngradeQuestion:
        return QT_TRANSLATE_NOOP("Texts", "この親機は %1 で、このアップデート（%2）より新しい"
                                          "バージョンです。古いバージョンに戻しますか？");
    case Text::YesButton:
        return QT_TRANSLATE_NOOP("Texts", "はい");
    case Text::NoButton:
        return QT_TRANSLATE_NOOP("Texts", "いいえ");
    case Text::NothingSent:
        return QT_TRANSLATE_NOOP("Texts", "何も送信していません。");
    case Text::BlockOfBlocks:
        return QT_TRANSLATE_NOOP("Texts", "ブロック %1/%2");
    case Text::WhileSending:
        return QT_TRANSLATE_NOOP("Texts", "%1　%2");
    case Text::KeepPowerOn:
        return QT_TRANSLATE_NOOP("Texts", "電源を切らないでください");
    case Text::CannotCloseNow:
        return QT_TRANSLATE_NOOP("Texts", "アップデート中は閉じられません。");
    // Datagrams that did arrive show that the port is open, so this text rules out the firewall
    // that FirewallMayDrop suspects and points to the unit's power and connection instead.
    case Text::OnlyOtherDatagrams:
        return QT_TRANSLATE_NOOP("Texts", "UDPポート%1にデータグラムが %2 個届きましたが、"
                                          "親機の応答はありませんでした。届いているので、"
                                          "ファイアウォールは止めていません。ネットワーク上の"
                                          "別の機器がこのポートに送っています。親機の電源と、"
                                          "このLANへの接続をご確認ください。");
    case Text::AskingAddress:
        return QT_TRANSLATE_NOOP("Texts", "%1 に問い合わせています…");
    case Text::AddressIsOwn:
        return QT_TRANSLATE_NOOP("Texts", "%1 はこのコンピューター自身のアドレスです。"
                                          "親機のアドレスを入力してください。");
    case Text::SeveralUnitsCaption:
        return QT_TRANSLATE_NOOP("Texts", "複数の親機が見つかりました。");
    case Text::SeveralUnitsAnswered:
        return QT_TRANSLATE_NOOP(
            "Texts", "複数の親機が見つかりました。アップデートする親機を選んでください。");
    case Text::UnitAddressColumn:
        return QT_TRANSLATE_NOOP("Texts", "IPアドレス");
    case Text::UnitVersionColumn:
        return QT_TRANSLATE_NOOP("Texts", "ファームウェア");
    case Text::UnitInterfaceColumn:
        return QT_TRANSLATE_NOOP("Texts", "インターフェース");
    // Repeats the column names beside the values, because a row read aloud comes without its
    // headings.
    case Text::UnitRow:
        return QT_TRANSLATE_NOOP("Texts", "親機 %1、ファームウェア %2、インターフェース %3");
    // The mnemonic U must differ from those of the other entries in the File menu, such as the X
    // of ExitItem.
    case Text::FindAndUpdateItem:
        return QT_TRANSLATE_NOOP("Texts", "親機を探してアップデート(&U)");
    case Text::BlockRefused:
        return QT_TRANSLATE_NOOP("Texts", "親機はブロック %1/%2 を受け付けませんでした。");
    // Unlike BlockRefused this leaves open whether the unit took the block, as its answer never
    // arrived whole.
    case Text::BlockNotAnswered:
        return QT_TRANSLATE_NOOP("Texts",
                                 "ブロック %1/%2 への親機の応答を最後まで受け取れませんでした。");
    case Text::FailureNextStep:
        return QT_TRANSLATE_NOOP("Texts", "親機の電源が入っていて、LANに接続されていることを"
                                          "確かめてから、もう一度アップデートしてください。");
    }
    // Reached only by a value that is no enumerator, such as one cast from a number; the caller
    // still gets a valid pointer.
    return "";
}

// Without a catalog entry translate returns the source, read as UTF-8, so this file has to stay in
// that encoding.
QString Tr(Text id) {
    return QCoreApplication::translate(kTextContext, SourceText(id));
}

} // namespace platform
