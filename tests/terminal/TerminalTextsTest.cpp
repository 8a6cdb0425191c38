// The texts of zel-update: Japanese, as the window's, or English from the catalog where the
// user's language is English, and English in plain ASCII on a terminal that shows no more.
// The run's own catalogs are Japanese (tests/CMakeLists.txt); English is installed around
// the cases that read it, as zel-update installs it.
#include "terminal/TerminalTexts.h"

#include "support/Fixtures.h"
#include "support/ScopedCatalogs.h"
#include "terminal/TextWidth.h"

#include <cerrno>
#include <csignal>
#include <functional>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::ScopedCatalogs;

// As long as a ScopedCatalogs made from this list lives, the texts come out in English. When it
// goes out of scope, they are the run's Japanese again.
const QStringList kEnglish{QStringLiteral("en")};

// A cause is a kind and, for a port in use, perhaps the program that holds it. The firewall and
// interface causes have no holder to name.
const NotFoundCause kFirewall{NotFoundCause::Kind::Firewall, std::nullopt};
const NotFoundCause kNoInterface{NotFoundCause::Kind::NoInterface, std::nullopt};
// The same kind with and without a holder, since the message changes with what is known:
// "zel-unit-sim (PID 4321)" is named here, while kPortInUse below speaks only of "another
// program".
const NotFoundCause kPortHeld{NotFoundCause::Kind::PortInUse,
                              PortHolder{std::nullopt, 4321, "zel-unit-sim"}};
const NotFoundCause kPortInUse{NotFoundCause::Kind::PortInUse, std::nullopt};

bool IsAscii(const std::string& text) {
    // In UTF-8 each byte of a character beyond ASCII has its top bit set, so testing single bytes
    // is enough. The mask works whether char is signed or not, and an empty text counts as ASCII.
    return std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; });
}

// Begun, never ended, by a process that is gone. Without a start time it is no cut, as no
// start was read, unless a part of it was lost.
HistoryRecord CutAttempt(const char* address, bool timeKnown, bool partLost = false) {
    // Only what identifies the attempt is filled in. No end and no outcome are set, and no writer
    // either, so no living process can be taken for its owner.
    HistoryRecord attempt;
    attempt.address = QString::fromLatin1(address);
    attempt.imageVersion = QStringLiteral("Ver.1.30");
    attempt.partLost = partLost;
    // Without this step `started` stays an invalid QDateTime, which the texts show as "an unknown
    // time".
    if (timeKnown) {
        // The time is built as local time and stored as UTC. The texts show local time again, so
        // the tests read 10:00:03 in whatever time zone they run.
        attempt.started = QDateTime(QDate(2025, 5, 1), QTime(10, 0, 3), Qt::LocalTime).toUTC();
    }
    return attempt;
}

// An attempt from the terminal to 10.77.0.2, which ran Ver.1.20, begun on 1 May 2025 at
// 10:00:03 local time.
HistoryRecord BegunAttempt() {
    // The shared start of the history tests. Done and Verified build upon it in that order, each
    // taking its attempt by value, so the record passed in stays as it was and can be varied
    // again.
    HistoryRecord attempt;
    attempt.frontEnd = QStringLiteral("terminal");
    attempt.address = QStringLiteral("10.77.0.2");
    attempt.versionBefore = QStringLiteral("Ver.1.20");
    attempt.started = QDateTime(QDate(2025, 5, 1), QTime(10, 0, 3), Qt::LocalTime).toUTC();
    return attempt;
}

// `attempt` done 412 ms after its start: all 32 blocks accepted, Status = 200.
HistoryRecord Done(HistoryRecord attempt) {
    // The end is derived from the start, so `started` must be set first. The 412 ms are given
    // twice, as the distance between the times and as `durationMs`, and both must agree if either
    // is changed.
    attempt.ended = attempt.started.addMSecs(412);
    attempt.durationMs = 412;
    attempt.outcome = HistoryRecord::Outcome::Done;
    attempt.acceptedBlocks = 32;
    attempt.status = 200;
    return attempt;
}

// `attempt`, and then the unit heard again with Ver.1.30.
HistoryRecord Verified(HistoryRecord attempt) {
    // Only the result of the check is added. The outcome stays what it was, because a transfer
    // that is done and a unit heard again afterwards are recorded apart.
    attempt.verify = HistoryRecord::Verify::Verified;
    attempt.verifyVersion = QStringLiteral("Ver.1.30");
    return attempt;
}

// Each text as a Japanese user reads it, as an English one does, and in ASCII (the English,
// unless the case names its ASCII form).
struct TextCase {
    const char* why;
    // A function and not a finished string: the same case is put into words three times, and the
    // language is decided by the catalogs installed at the moment of the call.
    std::function<std::string(const TerminalTexts&)> text;
    std::string japanese;
    std::string english;
    // To be filled in only where the English itself holds something beyond ASCII, such as an
    // ellipsis, an arrow or a Japanese error text.
    std::string ascii; // empty: the same as the English
};

TEST(TerminalTexts, EachTextInJapaneseInEnglishAndInAscii) {
    // Blocks count from 0, so with 5 accepted (0 to 4) the first one not accepted is block 5, and
    // the text names 5 in both places. There is no error text, so "Status = 500" directly follows
    // the first sentence.
    TransferOutcome refused;
    refused.acceptedBlocks = 5;
    refused.status = 500;
    // No answer arrived, so `status` is left alone and the text shows "Status = 0". The reason
    // comes from `errorText`, which goes on the first line.
    TransferOutcome unreachable;
    unreachable.acceptedBlocks = 0;
    unreachable.result = 5;
    unreachable.errorText = QStringLiteral("Couldn't connect to server");
    TransferOutcome badUrl;
    badUrl.acceptedBlocks = 3;
    badUrl.result = 2;
    badUrl.errorText = QStringLiteral("URLが不適切です。");
    // The three results differ only in the version, whose high byte is the number before the last
    // dot and whose low byte gives the two hexadecimal digits after it: 0x0120 reads Ver.1.20.
    // Against the image's 0x0130 they are older, the same and newer.
    const SearchResult base{0x0A4D0002, 0x80, 0x0120};
    const SearchResult same{0x0A4D0002, 0x80, 0x0130};
    const SearchResult newer{0x0A4D0002, 0x80, 0x0131};
    // Some lambdas hold references to the locals above, so the table must not outlive them.
    // Numbers in the texts follow from 32 blocks making 640 KiB, that is 20 KiB each: 7 accepted
    // blocks are 140 KiB. An interruption after 10 accepted blocks names block 9 as the last one,
    // while after 0 there is no last block to name and the sentence changes.
    const std::vector<TextCase> cases = {
        {"done", [](const TerminalTexts& t) { return t.Done(); }, "アップデートを完了しました。",
         "The update is complete."},
        {"refused", [&](const TerminalTexts& t) { return t.Failed(refused); },
         "アップデートできませんでした。\nStatus = 500\nブロック 5 が受け付けられませんでした。"
         "親機が受け付けたのは 32 ブロック中 5 ブロックです。",
         "The update failed.\nStatus = 500\nBlock 5 was not accepted; the unit took 5 of 32 "
         "blocks."},
        // The client's text right after the product's, as in the window's message box.
        {"no connection", [&](const TerminalTexts& t) { return t.Failed(unreachable); },
         "アップデートできませんでした。Couldn't connect to server\nStatus = 0\nブロック 0 が"
         "受け付けられませんでした。親機が受け付けたのは 32 ブロック中 0 ブロックです。",
         "The update failed. Couldn't connect to server\nStatus = 0\nBlock 0 was not accepted; "
         "the unit took 0 of 32 blocks."},
        {"a Japanese client text", [&](const TerminalTexts& t) { return t.Failed(badUrl); },
         "アップデートできませんでした。URLが不適切です。\nStatus = 0\nブロック 3 が受け付けられ"
         "ませんでした。親機が受け付けたのは 32 ブロック中 3 ブロックです。",
         "The update failed. URLが不適切です。\nStatus = 0\nBlock 3 was not accepted; the unit "
         "took 3 of 32 blocks.",
         "The update failed. URL???????\nStatus = 0\nBlock 3 was not accepted; the unit took 3 "
         "of 32 blocks."},
        // The window's caption and likely cause, then the way round a firewall.
        {"not found", [](const TerminalTexts& t) { return t.NotFound(kFirewall, {}); },
         "親機が見つかりませんでした。\nこのコンピューターのファイアウォールが、UDPポート12104に"
         "届く応答を止めている可能性があります。管理者（root）として次のどちらかを実行すると"
         "受け取れるようになります。\nufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp\n"
         "親機のIPアドレスがわかる場合は、--address IP で指定してください。直接送る問い合わせ"
         "は、このようなファイアウォールを通ります。",
         "The base unit was not found.\nA firewall on this computer may be dropping the answers "
         "that come to UDP port 12104. To let them in, run one of these as root:\nufw allow "
         "12104/udp\nfirewall-cmd --add-port=12104/udp\nIf you know the unit's address, name it "
         "with --address IP: a probe sent straight to it gets through such a firewall."},
        // A probe sent to an address gets through a firewall: no hint about one.
        {"not found at the addresses named",
         [](const TerminalTexts& t) {
             return t.NotFound(kFirewall, {0x0A4D0009, 0x0A4D000A});
         },
         "親機が見つかりませんでした。\n10.77.0.9, 10.77.0.10 から応答がありませんでした。"
         "アドレスと親機の電源をご確認ください。",
         "The base unit was not found.\nNo answer came from 10.77.0.9, 10.77.0.10. Check the "
         "address and that the unit is switched on."},
        {"no interface", [](const TerminalTexts& t) { return t.NotFound(kNoInterface, {}); },
         "親機が見つかりませんでした。\nIPv4アドレスを持つネットワークインターフェースが有効に"
         "なっていないため、LAN上の機器に届きません。LANケーブルやWi-Fiの接続をご確認ください。",
         "The base unit was not found.\nNo network interface is up with an IPv4 address, so "
         "nothing on the LAN can be reached. Check the network cable or the Wi-Fi connection."},
        {"port in use, by whom", [](const TerminalTexts& t) { return t.PortInUse(kPortHeld); },
         "UDPポート12104を別のプログラム「zel-unit-sim」（PID 4321）が使用しているため、応答を"
         "受け取れません。そのプログラムを終了してから、もう一度お試しください。",
         "UDP port 12104 is in use by another program, zel-unit-sim (PID 4321), so no answer can "
         "reach this one. Quit that program and try again."},
        {"port in use, by someone", [](const TerminalTexts& t) { return t.PortInUse(kPortInUse); },
         "UDPポート12104を別のプログラムが使用しているため、応答を受け取れません。そのプログラム"
         "を終了してから、もう一度お試しください。",
         "UDP port 12104 is in use by another program, so no answer can reach this one. Quit "
         "that program and try again."},
        {"searching", [](const TerminalTexts& t) { return t.Searching(); }, "親機を探しています…",
         "Searching for the base unit…", "Searching for the base unit..."},
        {"found", [&](const TerminalTexts& t) { return t.FoundUnit(base, 0x0130); },
         "10.77.0.2: Ver.1.20 → Ver.1.30", "10.77.0.2: Ver.1.20 → Ver.1.30",
         "10.77.0.2: Ver.1.20 -> Ver.1.30"},
        {"question", [](const TerminalTexts& t) { return t.Question(); },
         "アップデートしますか？ [y/N] ", "Update? [y/N] "},
        {"not updated", [](const TerminalTexts& t) { return t.NotUpdated(); },
         "アップデートしませんでした。", "Not updated."},
        {"running", [](const TerminalTexts& t) { return t.UpdateRunning(); },
         "アップデート中です。途中で止めないでください。それでも中止する場合は、3 秒以内に"
         "もう一度 Ctrl+C を押してください。",
         "The update is running and should not be cut short; press Ctrl+C again within 3 s to "
         "abort it anyway."},
        {"progress line", [](const TerminalTexts& t) { return t.ProgressLine(7, 32); },
         "7/32 ブロック受け付け済み（140/640 KiB）", "7/32 blocks accepted (140/640 KiB)"},
        {"interrupted", [](const TerminalTexts& t) { return t.TransferInterrupted(10); },
         "中断しました。親機が最後に受け付けたのはブロック 9 です（32 ブロック中 10 ブロック）。"
         "アップデートは完了していません。もう一度 zel-update send を実行してください。",
         "Interrupted: the last block the unit accepted is block 9 (10 of 32). The update is "
         "incomplete: run zel-update send again."},
        {"interrupted at once", [](const TerminalTexts& t) { return t.TransferInterrupted(0); },
         "親機がブロックを受け付ける前に中断しました。アップデートは完了していません。",
         "Interrupted before the unit accepted any block. The update is incomplete."},
        {"waiting", [](const TerminalTexts& t) { return t.VerifyWaiting(0x0A4D0002, 0x0130, 90s); },
         "10.77.0.2 が Ver.1.30 以降のバージョンで応答するのを最大 90 秒待っています…",
         "Waiting up to 90 s for 10.77.0.2 to come back with Ver.1.30 or later…",
         "Waiting up to 90 s for 10.77.0.2 to come back with Ver.1.30 or later..."},
        {"verified", [](const TerminalTexts& t) { return t.Verified(0xC0A80114, 0x0130); },
         "192.168.1.20 が Ver.1.30 で起動しました。", "192.168.1.20 now runs Ver.1.30"},
        {"not verified, heard",
         [](const TerminalTexts& t) {
             // The heard version, 0x0120, is below the wanted 0x0130, so the text only has to say
             // what the unit answers with. The last argument says that its answers did stop for a
             // while, and no remark about a missing restart follows.
             return t.NotVerified(0x0A4D0002, 0x0130, 90s, 0x0120, true);
         },
         "10.77.0.2 は 90 秒以内に Ver.1.30 以降のバージョンで応答しませんでした。Ver.1.20 で"
         "応答しています。",
         "10.77.0.2 did not come back with Ver.1.30 or later within 90 s; it answers with "
         "Ver.1.20"},
        {"not verified, silent",
         [](const TerminalTexts& t) {
             // With no version heard the sentence ends in "it did not answer", whatever the last
             // argument. 2500 ms is shown as 2.5 s, while whole seconds, as in the next case, have
             // no decimals.
             return t.NotVerified(0x0A4D0002, 0x0130, 2500ms, std::nullopt, false);
         },
         "10.77.0.2 は 2.5 秒以内に Ver.1.30 以降のバージョンで応答しませんでした。応答が"
         "ありません。",
         "10.77.0.2 did not come back with Ver.1.30 or later within 2.5 s; it did not answer"},
        {"not verified, never restarted",
         [](const TerminalTexts& t) {
             // The wanted version is heard, and still this is no success: a unit that ran Ver.1.30
             // before and never fell silent gives the same answer without having taken the image.
             // The message must explain that, or it would seem to contradict itself.
             return t.NotVerified(0x0A4D0002, 0x0130, 3s, 0x0130, false);
         },
         "10.77.0.2 は 3 秒以内に Ver.1.30 以降のバージョンで応答しませんでした。Ver.1.30 で"
         "応答していますが、一度も応答が途絶えず、再起動したことが確かめられないため、この応答"
         "からはイメージが書き込まれたとは言えません。",
         "10.77.0.2 did not come back with Ver.1.30 or later within 3 s; it answers with "
         "Ver.1.30, but it never stopped answering: it did not visibly restart, so its answer "
         "does not show that it took the image"},
        {"same version", [&](const TerminalTexts& t) { return t.AlreadyRuns(same); },
         "10.77.0.2 はすでにイメージと同じ Ver.1.30 で動作しています。",
         "10.77.0.2 already runs Ver.1.30, the version of the image."},
        {"newer version",
         [&](const TerminalTexts& t) { return t.WouldInstallOlder(newer, 0x0130); },
         "10.77.0.2 はイメージの Ver.1.30 より新しい Ver.1.31 で動作しています。このまま進めると"
         "古いバージョンをインストールします。",
         "10.77.0.2 runs Ver.1.31, newer than the image's Ver.1.30: this would install an older "
         "version."},
        {"reinstall question", [](const TerminalTexts& t) { return t.ReinstallQuestion(0x0130); },
         "Ver.1.30 をもう一度インストールしますか？ [y/N] ", "Install Ver.1.30 again? [y/N] "},
        {"older question", [](const TerminalTexts& t) { return t.OlderQuestion(0x0130); },
         "古いバージョンの Ver.1.30 をインストールしますか？ [y/N] ",
         "Install the older Ver.1.30? [y/N] "},
        {"reinstall refused", [](const TerminalTexts& t) { return t.ReinstallRefused(); },
         "何も送信していません。親機はすでにこのバージョンで動作しています。もう一度インストール"
         "するには --allow-reinstall を付けてください。",
         "nothing sent: the unit already runs this version; add --allow-reinstall to install it "
         "again"},
        {"older refused", [](const TerminalTexts& t) { return t.OlderRefused(); },
         "何も送信していません。古いバージョンをインストールすることになります。そうするには "
         "--allow-older を付けてください。",
         "nothing sent: this would install an older version; add --allow-older to do so"},
        {"image damaged", [](const TerminalTexts& t) { return t.ImageDamaged(); },
         "このプログラムに組み込まれたアップデートデータが壊れています。プログラムをインストール"
         "し直してください。",
         "The update data built into this program is damaged. Reinstall the program."},
        {"ended by a signal", [](const TerminalTexts& t) { return t.EndedBy(SIGTERM); },
         "SIGTERM で終了しました。", "Ended by SIGTERM."},
        {"ended by Ctrl+C", [](const TerminalTexts& t) { return t.EndedBy(SIGINT); },
         "中断しました。", "Interrupted."},
        {"held back", [](const TerminalTexts& t) { return t.HeldBack(SIGHUP); },
         "SIGHUP を保留しました。ブロックの送信中に打ち切ると、親機にイメージの一部だけが"
         "残ってしまうためです。転送が終わってから zel-update を終了します。",
         "SIGHUP held back: blocks are being sent, and cutting them short would leave the unit "
         "with part of an image; zel-update ends once the transfer has ended."},
        {"usage error",
         [](const TerminalTexts& t) { return t.UsageError(QStringLiteral("--timeout")); },
         "--timeout\n使い方は zel-update --help で表示できます。",
         "--timeout\nTry 'zel-update --help'."},
        {"cut", [](const TerminalTexts& t) { return t.Unfinished(CutAttempt("10.77.0.2", true)); },
         "10.77.0.2 のアップデート（2025-05-01 10:00:03 に開始）は完了していません。もう一度"
         "アップデートしてください。",
         "the update of 10.77.0.2 started at 2025-05-01 10:00:03 did not finish: run the update "
         "again"},
        {"cut, little known",
         [](const TerminalTexts& t) { return t.Unfinished(CutAttempt("", false)); },
         "親機のアップデート（開始日時は不明）は完了していません。もう一度アップデートしてください"
         "。",
         "the update of the unit started at an unknown time did not finish: run the update "
         "again"},
        {"end cut short",
         [](const TerminalTexts& t) { return t.Unfinished(CutAttempt("10.77.0.2", true, true)); },
         "10.77.0.2 のアップデート（2025-05-01 10:00:03 に開始）は、終了を記録できなかったため、"
         "完了したかどうかわかりません。親機が Ver.1.30 でなければ、もう一度アップデートして"
         "ください。",
         "the update of 10.77.0.2 started at 2025-05-01 10:00:03 may not have finished (its end "
         "could not be recorded): if the unit does not run Ver.1.30, run the update again"},
        {"end cut short, little known",
         [](const TerminalTexts& t) { return t.Unfinished(CutAttempt("", false, true)); },
         "親機のアップデート（開始日時は不明）は、終了を記録できなかったため、完了したかどうか"
         "わかりません。親機が Ver.1.30 でなければ、もう一度アップデートしてください。",
         "the update of the unit started at an unknown time may not have finished (its end could "
         "not be recorded): if the unit does not run Ver.1.30, run the update again"},
        // The history's reasons, each within its sentence.
        {"history: no place",
         [](const TerminalTexts& t) {
             // This kind has no path to name, so the path is empty and the reason starts at once,
             // without a leading ": ".
             return t.HistoryNotKept(TransferHistory::Part::Start,
                                     HistoryProblem::Of(HistoryProblem::Kind::NoPlace, ""));
         },
         "アップデートの記録を残せません（置く場所がありません（XDG_STATE_HOME も HOME も"
         "ディレクトリを指していません））。アップデートは続けます。",
         "cannot keep the update history (no place for it: neither XDG_STATE_HOME nor HOME names "
         "a directory); the update goes on"},
        {"history: a FIFO",
         [](const TerminalTexts& t) {
             // Here a path exists and stands before the reason. The same problem is used below for
             // the end of an attempt, where only the sentence around it changes.
             return t.HistoryNotKept(
                 TransferHistory::Part::Start,
                 HistoryProblem::Of(HistoryProblem::Kind::NotRegularFile, "/h"));
         },
         "アップデートの記録を残せません（/h: 通常のファイルではありません）。アップデートは"
         "続けます。",
         "cannot keep the update history (/h: not a regular file); the update goes on"},
        {"history: a link",
         [](const TerminalTexts& t) {
             // The same kind of reason fits another sentence: when the history is read, it follows
             // a colon and closes the text, without the parentheses used when writing fails.
             return t.HistoryUnreadable(
                 HistoryProblem::Of(HistoryProblem::Kind::SymbolicLink, "/h"));
         },
         "アップデートの記録を読めません: /h: シンボリックリンクのため、たどりません",
         "cannot read the update history: /h: a symbolic link, not followed"},
        {"history: another user's",
         [](const TerminalTexts& t) {
             return t.HistoryUnreadable(HistoryProblem::Of(HistoryProblem::Kind::OtherUser, "/h"));
         },
         "アップデートの記録を読めません: /h: 別のユーザーのものです",
         "cannot read the update history: /h: belongs to another user"},
        {"history: replaced",
         [](const TerminalTexts& t) {
             return t.HistoryUnreadable(
                 HistoryProblem::Of(HistoryProblem::Kind::ReplacedTooOften, "/h"));
         },
         "アップデートの記録を読めません: /h: ロックを待つ間に何度も置き換えられました",
         "cannot read the update history: /h: replaced too often while waiting for its lock"},
        {"history: the end not kept",
         [](const TerminalTexts& t) {
             // The part that failed decides the sentence. A lost start only means that no history
             // is kept, but a lost end leaves a start without an end in the file, which later
             // reads as an unfinished update, and the user is told so.
             return t.HistoryNotKept(
                 TransferHistory::Part::End,
                 HistoryProblem::Of(HistoryProblem::Kind::NotRegularFile, "/h"));
         },
         "このアップデートの終了を記録できませんでした（/h: 通常のファイルではありません）。"
         "記録には、完了していないアップデートとして残ることがあります。",
         "the end of this update could not be recorded (/h: not a regular file): the history "
         "may tell of it as an update that did not finish"},
        {"history: the check not kept",
         [](const TerminalTexts& t) {
             // When only the check's result is lost, the transfer's end is not in doubt, so
             // neither an unfinished update nor a continuing one is mentioned.
             return t.HistoryNotKept(TransferHistory::Part::Check,
                                     HistoryProblem::Of(HistoryProblem::Kind::OtherUser, "/h"));
         },
         "確認の結果を記録できませんでした（/h: 別のユーザーのものです）。",
         "the result of the check could not be recorded (/h: belongs to another user)"},
        {"history: a damaged line",
         [](const TerminalTexts& t) {
             // Damage is a line number and a kind. The number is shown as it is given, and each
             // kind has its own words between the number and "skipped".
             return t.HistoryDamaged("/h", {3, HistoryDamage::Kind::NotAnObject});
         },
         "/h: 3 行目: JSON のオブジェクトではありません。この行は読み飛ばしました。",
         "/h: line 3: not a JSON object; skipped"},
        {"history: no id",
         [](const TerminalTexts& t) {
             return t.HistoryDamaged("/h", {4, HistoryDamage::Kind::NoId});
         },
         "/h: 4 行目: 試行の ID がありません。この行は読み飛ばしました。",
         "/h: line 4: no attempt id; skipped"},
        {"history: a wrong field",
         [](const TerminalTexts& t) {
             return t.HistoryDamaged("/h", {5, HistoryDamage::Kind::WrongField});
         },
         "/h: 5 行目: 種類か値の正しくない項目があります。この行は読み飛ばしました。",
         "/h: line 5: a field of the wrong kind or value; skipped"},
        {"history: a line too long",
         [](const TerminalTexts& t) {
             // A large line number is printed without grouping marks, "70000" and not "70,000", so
             // it can be typed into an editor as it stands.
             return t.HistoryDamaged("/h", {70000, HistoryDamage::Kind::TooLong});
         },
         "/h: 70000 行目: 64 KiB より長いため、読んでいません。この行は読み飛ばしました。",
         "/h: line 70000: longer than 64 KiB, not read; skipped"},
        {"history: a line cut short",
         [](const TerminalTexts& t) {
             return t.HistoryDamaged("/h", {6, HistoryDamage::Kind::CutShort});
         },
         "/h: 6 行目: 途中で切れています（ディスクがいっぱいだった可能性があります）。この行は"
         "読み飛ばしました。",
         "/h: line 6: cut short (the disk may have been full); skipped"},
        {"history: more damaged lines",
         [](const TerminalTexts& t) { return t.HistoryMoreDamaged("/h", 17); },
         "/h: ほかにも壊れた行が 17 行あり、読み飛ばしました。",
         "/h: 17 more damaged lines skipped"},
        {"history: older attempts",
         [](const TerminalTexts& t) { return t.HistoryOlderAttempts("/h", 900); },
         "/h: 通常よりはるかに大きいため、古い 900 件の記録は表示していません。次のアップデートで"
         "切り詰めます。",
         "/h: far larger than it should be: the 900 oldest attempts are not listed; the next "
         "update trims it"},
        // The sleep lock's reasons, each within its sentence; the bus's own words kept.
        {"no sleep lock: no bus",
         [](const TerminalTexts& t) {
             // The system's own words go into parentheses after the translated reason and are not
             // translated themselves.
             return t.NoSleepLock({platform::SleepLockFailure::Kind::NoBus,
                                   QStringLiteral("/run/dbus/system_bus_socket: gone")});
         },
         "アップデート中のスリープとシャットダウンを止められません（システムバスがありません"
         "（/run/dbus/system_bus_socket: gone））。アップデートは続けます。",
         "sleep and shutdown are not held off during the update: no system bus "
         "(/run/dbus/system_bus_socket: gone); the update goes on"},
        {"no sleep lock: a silent bus",
         [](const TerminalTexts& t) {
             // An empty detail must leave no empty parentheses behind.
             return t.NoSleepLock({platform::SleepLockFailure::Kind::BusSilent, {}});
         },
         "アップデート中のスリープとシャットダウンを止められません（システムバスが応答しません）。"
         "アップデートは続けます。",
         "sleep and shutdown are not held off during the update: the system bus does not answer; "
         "the update goes on"},
        {"no sleep lock: refused",
         [](const TerminalTexts& t) {
             // The line break within the bus's words becomes a space, so the notice stays on one
             // line: "Access denied\nby policy" reads "Access denied by policy".
             return t.NoSleepLock({platform::SleepLockFailure::Kind::NotGranted,
                                   QStringLiteral("Access denied\nby policy")});
         },
         "アップデート中のスリープとシャットダウンを止められません（logind がロックを認めません"
         "でした（Access denied by policy））。アップデートは続けます。",
         "sleep and shutdown are not held off during the update: logind did not grant it "
         "(Access denied by policy); the update goes on"},
        {"no sleep lock: no descriptor",
         [](const TerminalTexts& t) {
             return t.NoSleepLock({platform::SleepLockFailure::Kind::NoDescriptor, {}});
         },
         "アップデート中のスリープとシャットダウンを止められません（logind の応答にファイル記述子が"
         "ありませんでした）。アップデートは続けます。",
         "sleep and shutdown are not held off during the update: logind's answer held no "
         "descriptor; the update goes on"},
        {"verify: port in use",
         [](const TerminalTexts& t) { return t.VerifyPortInUse(0x0A4D0002); },
         "イメージは送信しましたが、アップデートは確認されていません。ポートが空いたら "
         "zel-update probe --address=10.77.0.2 で親機のバージョンを確かめてください。",
         "The image was sent, but the update is not verified: once the port is free, zel-update "
         "probe --address=10.77.0.2 shows the unit's version."},
    };
    // The flag says whether the terminal shows UTF-8. Neither object is tied to a language, so
    // both are made before English is installed and still speak it afterwards.
    const TerminalTexts utf8(true);
    const TerminalTexts ascii(false);
    // The Japanese has to be compared first, because the English guard below lasts until the end
    // of the test.
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.text(utf8), c.japanese) << c.why;
    }
    const ScopedCatalogs english(kEnglish);
    for (const TextCase& c : cases) {
        // The very same object that gave Japanese above must now give English. An object that kept
        // its words from its construction would fail here.
        EXPECT_EQ(c.text(utf8), c.english) << c.why;
        // An empty `ascii` falls back to the English, so such a case also asserts that its English
        // holds nothing that needs replacing.
        EXPECT_EQ(c.text(ascii), c.ascii.empty() ? c.english : c.ascii) << c.why;
    }
}

// Whatever the catalogs installed, an ASCII terminal gets nothing else, and what came from
// outside (a program's name, a path, an error text) is cut to ASCII too.
TEST(TerminalTexts, EveryTextOfAnAsciiTerminalIsAscii) {
    // Only the error text is set, since the aim is a foreign text from outside; the counts and the
    // status keep their defaults.
    TransferOutcome outcome;
    outcome.errorText = QStringLiteral("URLが不適切です。");
    // The same error text reaches the output by a second way, through a history line. The record
    // has no start time and no address, so this also covers a line made from little.
    HistoryRecord failed;
    failed.outcome = HistoryRecord::Outcome::Failed;
    failed.errorText = outcome.errorText;
    failed.frontEnd = QStringLiteral("window");
    const TerminalTexts ascii(false);
    // A lambda, so that the whole list can be made anew under each set of catalogs. A list made
    // once would be checked in one language only.
    const auto texts = [&] {
        // A new message of TerminalTexts should be added here as well. Where a message takes words
        // from outside, pass some with a character beyond ASCII, such as "café" or "zoë"; with
        // plain input the replacement would go untested.
        return std::vector<std::string>{
            ascii.Done(),
            ascii.Failed(outcome),
            ascii.NotFound(kFirewall, {}),
            ascii.NotFound(kFirewall, {1}),
            ascii.NotFound(kNoInterface, {1}),
            ascii.Searching(),
            ascii.Listening({}),
            ascii.Listening(2500ms),
            ascii.PortInUse({NotFoundCause::Kind::PortInUse, PortHolder{std::nullopt, 7, "café"}}),
            ascii.UnitLine({1, 0x80, 0x0120}, "wlp1s0é"),
            ascii.FoundUnit({1, 0x80, 0x0120}, 0x0130),
            ascii.Question(),
            ascii.ProgressBar(7, 32, 3e6),
            ascii.ProgressLine(7, 32),
            ascii.VerifyWaiting(1, 0x0130, 90s),
            ascii.Verified(1, 0x0130),
            ascii.UpdateRunning(),
            ascii.Interrupted(),
            ascii.EndedBy(SIGHUP),
            ascii.HeldBack(SIGTERM),
            ascii.VerifySkipped(1, SIGTERM),
            ascii.TransferInterrupted(3),
            ascii.AlreadyRuns({1, 0x80, 0x0130}),
            ascii.WouldInstallOlder({1, 0x80, 0x0131}, 0x0130),
            ascii.ReinstallQuestion(0x0130),
            ascii.OlderQuestion(0x0130),
            ascii.ReinstallRefused(),
            ascii.OlderRefused(),
            ascii.NotUpdated(),
            ascii.NotFound({NotFoundCause::Kind::OnlyOtherDatagrams, std::nullopt, 9}, {}),
            ascii.SeveralUnits(2),
            ascii.ChoiceLine(2, {1, 0x80, 0x0120}, "wlp1s0é"),
            ascii.WhichUnit(2),
            ascii.NotAChoice(2),
            ascii.SeveralUnitsRefused(2),
            ascii.NotVerified(1, 0x0130, 3s, 0x0130, false),
            ascii.NoSleepLock({platform::SleepLockFailure::Kind::NoBus, QStringLiteral("ß")}),
            ascii.HistoryHeader(),
            ascii.HistoryLine(failed),
            ascii.HistoryEmpty("/home/zoë/history.jsonl"),
            ascii.HistoryDamaged("/h", {3, HistoryDamage::Kind::CutShort}),
            ascii.HistoryMoreDamaged("/zoë", 3),
            ascii.HistoryUnreadable(HistoryProblem::Failure("/zoë", EACCES)),
            ascii.HistoryNotKept(TransferHistory::Part::End, HistoryProblem::Failure("/h", ENOSPC)),
            ascii.Unfinished(CutAttempt("10.77.0.2", true)),
            ascii.Unfinished(CutAttempt("10.77.0.2", true, true)),
            ascii.VerifyPortInUse(1),
            ascii.NoTerminalForTheQuestion(),
            ascii.Locked(std::nullopt),
            ascii.Locked(platform::InstanceLock::Holder{1000, 77, "zoë"}),
            ascii.LockUnavailable({platform::InstanceLock::Problem::Call::Socket, EMFILE}),
            ascii.NoNetworkLibrary(),
            ascii.UsageError(QStringLiteral("'ø' は未知のオプションです。")),
        };
    };
    // Japanese catalogs are installed in this pass, so a message that was translated for an ASCII
    // terminal would show up here.
    for (const std::string& text : texts()) {
        EXPECT_TRUE(IsAscii(text)) << text;
    }
    const ScopedCatalogs english(kEnglish);
    // In the English pass the danger is different: the ellipsis and arrow of the catalog's own
    // texts, and the foreign characters handed in above.
    for (const std::string& text : texts()) {
        EXPECT_TRUE(IsAscii(text)) << text;
    }
}

// With the interface it answered on, when that is known; the kind's column as wide as its
// longest word in the language.
TEST(TerminalTexts, ProbeListsAUnitAsALineOrAsJson) {
    // The two unit types differ in the last bit, 0x80 for a base unit and 0x81 for a child unit.
    // The words in the list and in JSON follow from them, and JSON also gives the number in
    // decimal, 128 and 129.
    const SearchResult base{0x0A4D0002, 0x80, 0x0120};
    const SearchResult child{0xC0A80114, 0x81, 0x0131};
    const TerminalTexts texts(true);
    EXPECT_EQ(texts.UnitLine(base, "ztbr0"), "10.77.0.2        親機  Ver.1.20  ztbr0");
    // Without an interface the line ends at the version and leaves no trailing spaces.
    EXPECT_EQ(texts.UnitLine(child, std::nullopt), "192.168.1.20     子機  Ver.1.31");
    {
        // The inner scope ends the English before the JSON checks, which therefore run under the
        // Japanese catalogs and would reveal a translated key or word.
        const ScopedCatalogs english(kEnglish);
        // "base unit" is one column shorter than "child unit" and gets one space more, so the
        // versions stay in line. A fixed width taken from the Japanese words would break this.
        EXPECT_EQ(texts.UnitLine(base, "ztbr0"), "10.77.0.2        base unit   Ver.1.20  ztbr0");
        EXPECT_EQ(texts.UnitLine(child, "wlp2s0"), "192.168.1.20     child unit  Ver.1.31  wlp2s0");
        EXPECT_EQ(texts.UnitLine(child, std::nullopt), "192.168.1.20     child unit  Ver.1.31");
    }
    // A script's format knows no language.
    EXPECT_EQ(TerminalTexts::UnitJson(base, "ztbr0"),
              R"({"address":"10.77.0.2","interface":"ztbr0","kind":"base","unit_type":128,)"
              R"("version":"Ver.1.20"})");
    // An unknown interface is written as null and its key stays, so a script finds the same keys
    // for each unit.
    EXPECT_EQ(TerminalTexts::UnitJson(child, std::nullopt),
              R"({"address":"192.168.1.20","interface":null,"kind":"child","unit_type":129,)"
              R"("version":"Ver.1.31"})");
}

// A second copy says who holds the lock, as far as the kernel told: another user may hold
// it, and a holder in another process namespace has no process id here.
TEST(TerminalTexts, TheLockedMessageNamesTheHolderWhereKnown) {
    using Holder = platform::InstanceLock::Holder;
    // A holder is a user id, a process id and a user name. Process id 0 means that none is known
    // and the PID is left out; an empty name falls back to the number, "user 1002"; and with no
    // holder at all the parentheses disappear.
    const struct {
        std::optional<Holder> holder;
        const char* japanese = nullptr;
        const char* english = nullptr;
    } cases[] = {
        {Holder{1000, 4242, "alice"},
         "アップデーター（ウィンドウまたは zel-update）がすでに実行中です（ユーザー alice、"
         "PID 4242）。終了してから、もう一度お試しください。",
         "another copy of the updater (the window or zel-update) is running (user alice, "
         "PID 4242); try again once it has ended"},
        {Holder{1001, 0, "bob"},
         "アップデーター（ウィンドウまたは zel-update）がすでに実行中です（ユーザー bob）。"
         "終了してから、もう一度お試しください。",
         "another copy of the updater (the window or zel-update) is running (user bob); try "
         "again once it has ended"},
        {Holder{1002, 17, ""},
         "アップデーター（ウィンドウまたは zel-update）がすでに実行中です（ユーザー 1002、"
         "PID 17）。終了してから、もう一度お試しください。",
         "another copy of the updater (the window or zel-update) is running (user 1002, PID "
         "17); try again once it has ended"},
        {std::nullopt,
         "アップデーター（ウィンドウまたは zel-update）がすでに実行中です。"
         "終了してから、もう一度お試しください。",
         "another copy of the updater (the window or zel-update) is running; try again once "
         "it has ended"},
    };
    const TerminalTexts texts(true);
    // Each case is read twice from one table, first in Japanese and then in English, so a new kind
    // of holder needs both texts.
    for (const auto& c : cases) {
        EXPECT_EQ(texts.Locked(c.holder), c.japanese);
    }
    const ScopedCatalogs english(kEnglish);
    for (const auto& c : cases) {
        EXPECT_EQ(texts.Locked(c.holder), c.english);
    }
}

// Several base units answered send: a numbered list to choose from, and with --yes the
// same units, unnumbered, under the refusal.
TEST(TerminalTexts, SeveralUnitsAreListedToChooseFrom) {
    // The units have addresses of different lengths, 9 and 12 characters, to show that the
    // versions line up. The fourth value of a result does not appear in these lines; the
    // interface's name is given separately.
    const SearchResult a{0x0A4D0002, 0x80, 0x0120, 0x0A4D0001};
    const SearchResult b{0xC0A80114, 0x80, 0x0101, 0};
    const TerminalTexts texts(true);
    EXPECT_EQ(texts.SeveralUnits(2), "親機が 2 台応答しました。");
    // The number is set to the right in three columns, so the addresses after 1 and 12 start at
    // the same place. The choices count from 1, not from 0.
    EXPECT_EQ(texts.ChoiceLine(1, a, "ztbr0"), "  1) 10.77.0.2        Ver.1.20  ztbr0");
    EXPECT_EQ(texts.ChoiceLine(12, b, std::nullopt), " 12) 192.168.1.20     Ver.1.01");
    // Without a number the line has only an indent of two spaces and the same columns after it, as
    // it stands under the refusal and not under a question.
    EXPECT_EQ(texts.ChoiceLine(std::nullopt, a, "ztbr0"), "  10.77.0.2        Ver.1.20  ztbr0");
    // The upper end of the range comes from the count passed in, which must be the number of
    // choice lines shown, or the prompt would invite a number that names no unit.
    EXPECT_EQ(texts.WhichUnit(2), "どの親機をアップデートしますか？ [1-2、Enter で中止] ");
    const ScopedCatalogs english(kEnglish);
    EXPECT_EQ(texts.SeveralUnits(3), "3 base units answered:");
    EXPECT_EQ(texts.WhichUnit(3), "Which one should be updated? [1-3, Enter for none] ");
    EXPECT_EQ(texts.NotAChoice(3), "Type a number from 1 to 3, or only Enter to update none.");
    // This ends in a colon because the unnumbered lines follow it.
    EXPECT_EQ(texts.SeveralUnitsRefused(3),
              "nothing sent: 3 base units answered; choose the one to update with --address IP:");
}

TEST(TerminalTexts, AProbeSaysHowLongItListens) {
    // No time given is not the same as zero: the text then tells the usual length for each
    // interface or address. A given time is a total, and 8500 ms reads "8.5".
    const TerminalTexts utf8(true);
    EXPECT_EQ(utf8.Listening({}),
              "機器を探しています（ネットワークインターフェースまたはアドレスごとに約 6 秒）…");
    EXPECT_EQ(utf8.Listening(8500ms), "8.5 秒間、機器を探しています…");
    const ScopedCatalogs english(kEnglish);
    EXPECT_EQ(utf8.Listening({}),
              "Probing for units (about 6 s per network interface or address)…");
    // Made here as a temporary, which is enough for one text. The ellipsis turns into three dots
    // on the ASCII terminal.
    EXPECT_EQ(TerminalTexts(false).Listening(8500ms), "Probing for units for 8.5 s...");
}

TEST(TerminalTexts, TheProgressBarFillsWithTheBlocks) {
    const struct {
        // Half the blocks fill half of the 24 cells: 24 * 16 / 32 = 12. The count is padded to two
        // places and the KiB to three, so the line keeps its length while the numbers grow.
        std::uint32_t accepted;
        // In bytes per second. Empty means that no rate is known, and the line then ends at the
        // KiB. 2.5 * 1024 * 1024 is shown as 2.5 MiB/s, and 400 * 1024 in KiB with no decimals.
        std::optional<double> rate;
        std::string japanese;
        std::string ascii; // English
    } cases[] = {
        {0, std::nullopt, "[░░░░░░░░░░░░░░░░░░░░░░░░]  0/32 ブロック    0/640 KiB",
         "[------------------------]  0/32 blocks    0/640 KiB"},
        {16, 2.5 * 1024 * 1024, "[████████████░░░░░░░░░░░░] 16/32 ブロック  320/640 KiB  2.5 MiB/s",
         "[############------------] 16/32 blocks  320/640 KiB  2.5 MiB/s"},
        {32, 400 * 1024, "[████████████████████████] 32/32 ブロック  640/640 KiB  400 KiB/s",
         "[########################] 32/32 blocks  640/640 KiB  400 KiB/s"},
    };
    const TerminalTexts utf8(true);
    const TerminalTexts ascii(false);
    // The Japanese is compared with the block characters and the English below with # and -, so
    // the two tables cover the bar's characters as well as the language.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8.ProgressBar(c.accepted, 32, c.rate), c.japanese);
    }
    const ScopedCatalogs english(kEnglish);
    for (const auto& c : cases) {
        EXPECT_EQ(ascii.ProgressBar(c.accepted, 32, c.rate), c.ascii);
    }
    // English on a UTF-8 terminal is the remaining pair: the words change, the bar keeps its block
    // characters. With the columns left out, the bar has its full 24 cells.
    EXPECT_EQ(utf8.ProgressBar(16, 32, std::nullopt),
              "[████████████░░░░░░░░░░░░] 16/32 blocks  320/640 KiB");
}

// On a narrow terminal the line still takes one row, the last column left free. What gives
// way, in turn: the bar's width (down to 8), the rate, the KiB, and last the bar; the bar
// takes the room again each time something goes, and the count of blocks stays.
TEST(TerminalTexts, TheProgressBarFitsTheTerminalsWidth) {
    struct Case {
        // The width of the terminal. The line may take one column less, so a full line of 65
        // columns needs a terminal of 66.
        int columns;
        std::string line;
    };
    // The full line takes 26 columns for the bar with its brackets, 15 for " 16/32 ブロック", 13 for
    // the KiB and 11 for the rate: 65. At 65 columns the bar loses one cell and 23 * 16 / 32 =
    // 11.5 fills 11, rounded down. At 50 it is at its least, 8 cells; at 49 the rate goes and the
    // bar grows to 18. At 12 the text is cut after ロ, as another character of two columns would
    // make 12, one too many.
    const Case inJapanese[] = {
        {132, "[████████████░░░░░░░░░░░░] 16/32 ブロック  320/640 KiB  2.5 MiB/s"},
        {66, "[████████████░░░░░░░░░░░░] 16/32 ブロック  320/640 KiB  2.5 MiB/s"},
        {65, "[███████████░░░░░░░░░░░░] 16/32 ブロック  320/640 KiB  2.5 MiB/s"},
        {50, "[████░░░░] 16/32 ブロック  320/640 KiB  2.5 MiB/s"},
        {49, "[█████████░░░░░░░░░] 16/32 ブロック  320/640 KiB"},
        {39, "[████░░░░] 16/32 ブロック  320/640 KiB"},
        {38, "[██████████░░░░░░░░░░] 16/32 ブロック"},
        {26, "[████░░░░] 16/32 ブロック"},
        {25, "16/32 ブロック"},
        {20, "16/32 ブロック"},
        {12, "16/32 ブロ"},
        {2, "1"},
    };
    // "blocks" takes 6 columns where ブロック takes 8, so each step comes two columns earlier than in
    // Japanese: the full line needs 64, and the rate goes at 47.
    const Case inEnglish[] = {
        {132, "[############------------] 16/32 blocks  320/640 KiB  2.5 MiB/s"},
        {64, "[############------------] 16/32 blocks  320/640 KiB  2.5 MiB/s"},
        {63, "[###########------------] 16/32 blocks  320/640 KiB  2.5 MiB/s"},
        {48, "[####----] 16/32 blocks  320/640 KiB  2.5 MiB/s"},
        {47, "[#########---------] 16/32 blocks  320/640 KiB"},
        {37, "[####----] 16/32 blocks  320/640 KiB"},
        {36, "[##########----------] 16/32 blocks"},
        {24, "[####----] 16/32 blocks"},
        {23, "16/32 blocks"},
        {20, "16/32 blocks"},
        {12, "16/32 block"},
        {2, "1"},
    };
    const TerminalTexts utf8(true);
    const TerminalTexts ascii(false);
    // Fixed for both languages. Its text, "  2.5 MiB/s", is 11 columns wide and part of the widths
    // worked out in the tables.
    const double rate = 2.5 * 1024 * 1024;
    // At every width from 20 columns up, whatever the language, one row with the count.
    const auto fitsEveryWidth = [rate](const TerminalTexts& texts) {
        // It starts at 20 because on much narrower terminals even the count is cut, as the tables
        // show for 2 columns. 140 lies well beyond the width at which the full line fits.
        for (int columns = 20; columns <= 140; ++columns) {
            // None, a count of one digit, and all: the padding and both ends of the bar are the
            // places where a width could go wrong.
            for (const std::uint32_t accepted : {0U, 9U, 32U}) {
                const std::string line = texts.ProgressBar(accepted, 32, rate, columns);
                // Strictly less, as the last column stays free. The width is measured in columns,
                // since in UTF-8 neither bytes nor characters would tell how much room Japanese
                // text takes.
                EXPECT_LT(DisplayColumns(line), columns) << line;
                // The search leaves out the padding, so "9/32" is found in " 9/32" as well.
                EXPECT_NE(line.find(std::to_string(accepted) + "/32"), std::string::npos) << line;
            }
        }
    };
    for (const Case& c : inJapanese) {
        EXPECT_EQ(utf8.ProgressBar(16, 32, rate, c.columns), c.line) << c.columns;
    }
    // To be run here, before English is installed; after the next statement the same object would
    // give English.
    fitsEveryWidth(utf8);
    const ScopedCatalogs english(kEnglish);
    for (const Case& c : inEnglish) {
        EXPECT_EQ(ascii.ProgressBar(16, 32, rate, c.columns), c.line) << c.columns;
    }
    fitsEveryWidth(ascii);
}

// zel-update history: one line per attempt under a header, the outcome last in words, and
// the same attempt as one JSON object.
TEST(TerminalTexts, HistoryListsEachAttemptAsALineOrAsJson) {
    // The records form a tree: `base` is begun, `ended` completes it, and most others copy `ended`
    // and change only what sets them apart. A change to `base` or `ended` therefore shows in
    // almost all expected lines below.
    HistoryRecord base = BegunAttempt();
    base.id = QStringLiteral("a1");
    base.unitType = 0x80;
    base.imageVersion = QStringLiteral("Ver.1.30");
    const HistoryRecord ended = Done(base);

    const HistoryRecord verified = Verified(ended);
    HistoryRecord notVerified = ended;
    // The check failed, but the outcome stays Done: all blocks were accepted. The line joins both
    // facts, "done, not verified", while JSON keeps "done" as the outcome.
    notVerified.verify = HistoryRecord::Verify::NotVerified;
    notVerified.verifyVersion = QStringLiteral("Ver.1.20");
    HistoryRecord refused = ended;
    refused.frontEnd = QStringLiteral("window");
    refused.outcome = HistoryRecord::Outcome::Refused;
    refused.acceptedBlocks = 5;
    refused.status = 500;
    // `ended` still lies 412 ms after the start, so the expected "12 s" shows that the time taken
    // is read from `durationMs` and not worked out from the two times. Longer times drop the
    // decimal that 412 ms keeps, "0.4 s".
    refused.durationMs = 12345;
    HistoryRecord failed = ended;
    failed.outcome = HistoryRecord::Outcome::Failed;
    failed.acceptedBlocks = 3;
    failed.status = 0;
    failed.errorText = QStringLiteral("Timeout was reached");
    HistoryRecord aborted = ended;
    aborted.outcome = HistoryRecord::Outcome::Aborted;
    // Blocks 0 to 9 were accepted, so the line says "aborted at block 10", the first one missing.
    aborted.acceptedBlocks = 10;
    HistoryRecord damaged = ended;
    damaged.outcome = HistoryRecord::Outcome::ImageDamaged;
    damaged.acceptedBlocks = 0;
    damaged.status = 0;
    damaged.durationMs = 0;
    // This detail is not meant for the list: the line explains the damage in its own words and
    // does not repeat it.
    damaged.errorText = QStringLiteral("payload sha256 00, built in 01");
    HistoryRecord declined = ended;
    declined.frontEnd = QStringLiteral("window");
    declined.outcome = HistoryRecord::Outcome::Declined;
    declined.acceptedBlocks = 0;
    declined.status = 0;
    declined.durationMs = 0;
    declined.errorText = QStringLiteral("reinstall declined");
    HistoryRecord cut = base; // its writer is no process at all
    HistoryRecord running = base;
    // The only difference from `cut` is the writer. An attempt without an end counts as running
    // while its writer lives, and this test's own process surely does.
    running.writer = ProcessIdentity::Current();

    const TerminalTexts texts(true);
    // In Japanese the columns widen to their words, and stay aligned under the header.
    EXPECT_EQ(texts.HistoryHeader(), "開始日時             実行元      機器             更新前    "
                                     "ブロック  所要時間  結果");
    EXPECT_EQ(texts.HistoryLine(verified), "2025-05-01 10:00:03  端末        10.77.0.2        "
                                           "Ver.1.20  32/32     0.4 秒    完了、確認済み: "
                                           "Ver.1.30");
    EXPECT_EQ(texts.HistoryLine(refused), "2025-05-01 10:00:03  ウィンドウ  10.77.0.2        "
                                          "Ver.1.20  5/32      12 秒     ブロック 5 で拒否、"
                                          "Status = 500");
    // Without an end there is no count of blocks and no time taken. Both show "-", since 0 would
    // claim that they are known.
    EXPECT_EQ(texts.HistoryLine(cut), "2025-05-01 10:00:03  端末        10.77.0.2        "
                                      "Ver.1.20  -         -         途切れて未完了");
    EXPECT_EQ(texts.HistoryLine(declined), "2025-05-01 10:00:03  ウィンドウ  10.77.0.2        "
                                           "Ver.1.20  0/32      0.0 秒    取りやめ（何も送信"
                                           "していません）");

    const ScopedCatalogs english(kEnglish);
    EXPECT_EQ(texts.HistoryHeader(),
              "Started              By        Unit             Before    Blocks  Took    Outcome");
    const struct {
        // A reference to a record above, which must live as long as the table. The records are
        // declared before it in this same test.
        const HistoryRecord& attempt;
        std::string line;
        // A fixed word for scripts, unlike the outcome in the line. Neither "cut" nor "running" is
        // set in a record: both follow from the missing end and the writer.
        std::string outcome; // in JSON
    } cases[] = {
        {verified,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  32/32   0.4 s   done, "
         "verified: Ver.1.30",
         "done"},
        {notVerified,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  32/32   0.4 s   done, not "
         "verified (answers Ver.1.20)",
         "done"},
        {refused,
         "2025-05-01 10:00:03  window    10.77.0.2        Ver.1.20  5/32    12 s    refused at "
         "block 5, Status = 500",
         "refused"},
        {failed,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  3/32    0.4 s   failed at "
         "block 3: Timeout was reached, Status = 0",
         "failed"},
        {aborted,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  10/32   0.4 s   aborted at "
         "block 10",
         "aborted"},
        {damaged,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  0/32    0.0 s   nothing sent "
         "(the built-in update data is damaged)",
         "image-damaged"},
        {declined,
         "2025-05-01 10:00:03  window    10.77.0.2        Ver.1.20  0/32    0.0 s   declined, "
         "nothing sent",
         "declined"},
        {cut,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  -       -       cut: did not "
         "finish",
         "cut"},
        {running,
         "2025-05-01 10:00:03  terminal  10.77.0.2        Ver.1.20  -       -       running",
         "running"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts.HistoryLine(c.attempt), c.line);
        // The parser fills this in. fromJson returns an empty document when it fails, so the error
        // has to be looked at as well.
        QJsonParseError error{};
        const QJsonObject json =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(TerminalTexts::HistoryJson(c.attempt)), &error)
                .object();
        // Checked before the fields: on an empty object each value would read as an empty text or
        // 0, and the failures below would hide the real reason.
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(json.value("outcome").toString().toStdString(), c.outcome);
        EXPECT_EQ(json.value("address").toString(), QStringLiteral("10.77.0.2"));
        // A JSON number. Were it written as text, toInt() would return 0 and the check would fail.
        EXPECT_EQ(json.value("unit_type").toInt(), 0x80);
        EXPECT_EQ(json.value("version_before").toString(), QStringLiteral("Ver.1.20"));
        EXPECT_FALSE(json.contains("process")) << "the writer's identity is the file's own";
    }
    // The fields of a finished and verified attempt, which the loop cannot compare because the
    // unfinished attempts in its table have no such values.
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(TerminalTexts::HistoryJson(verified)))
            .object();
    EXPECT_EQ(json.value("blocks_accepted").toInt(), 32);
    EXPECT_EQ(json.value("duration_ms").toInt(), 412);
    EXPECT_EQ(json.value("verify").toString(), QStringLiteral("verified"));
    EXPECT_EQ(json.value("verify_version").toString(), QStringLiteral("Ver.1.30"));
    EXPECT_EQ(json.value("front_end").toString(), QStringLiteral("terminal"));
}

// On a terminal the history fits its width: the columns that do not fit go on to rows of
// their own, indented, at the same places for the header and every attempt, and the
// outcome is wrapped between words in its own column or on rows of its own. Where the
// whole row fits, it is the line a pipe gets.
TEST(TerminalTexts, TheHistoryFitsTheTerminalsWidth) {
    // The address has the full 15 characters, and "window" is the wider of the two front ends in
    // Japanese, so these columns are filled to their last place and an error of one column shows.
    HistoryRecord verified = BegunAttempt();
    verified.frontEnd = QStringLiteral("window");
    verified.address = QStringLiteral("192.168.100.200");
    // Done sets the end and the outcome, and Verified adds the check to it. The result replaces
    // the record that was only begun.
    verified = Verified(Done(verified));
    // Copied from a verified attempt, so whatever says success must be taken back: the outcome,
    // the blocks, the status and the check. `verifyVersion` keeps its value but is not shown once
    // `verify` is NotAsked.
    HistoryRecord failed = verified;
    failed.frontEnd = QStringLiteral("terminal");
    failed.outcome = HistoryRecord::Outcome::Failed;
    failed.acceptedBlocks = 7;
    failed.status = 0;
    failed.verify = HistoryRecord::Verify::NotAsked;
    // Long enough to need several rows even on a terminal of 100 columns, with an apostrophe and a
    // comma to show that lines break only at spaces.
    failed.errorText = QStringLiteral("the unit's answer ended before its head was complete");

    const TerminalTexts texts(true);
    // Splits a text into its rows and checks each on the way. It returns a value, so only EXPECT
    // can be used in it: ASSERT needs a function that returns nothing.
    const auto rows = [](const std::string& text, int columns) {
        const std::vector<std::string> split = zeltest::Lines(text);
        for (const std::string& row : split) {
            // A row may fill the terminal to its last column, unlike the progress bar, which
            // leaves that one free.
            EXPECT_LE(DisplayColumns(row), columns) << row;
            // Padding is needed only between columns. Left at the end of a row it would be
            // invisible, but could still push the row over the width.
            EXPECT_FALSE(row.ends_with(' ')) << row;
        }
        return split;
    };
    const auto fitsEveryWidth = [&] {
        // From a width where almost each column needs its own row to one where everything fits in
        // a single row.
        for (const int columns : {20, 40, 80, 100, 132}) {
            SCOPED_TRACE(columns);
            const auto header = rows(texts.HistoryHeader(columns), columns);
            for (const HistoryRecord* attempt : {&verified, &failed}) {
                const auto line = rows(texts.HistoryLine(*attempt, columns), columns);
                // The other columns break where the header's do.
                ASSERT_GE(line.size(), header.size() - 1);
                // Row 0 is left out because it starts at the margin, and the header's last row
                // because the outcome's heading may stand there, which an attempt wraps by itself.
                // With 6 header rows, rows 1 to 4 are compared.
                for (std::size_t i = 1; i + 1 < header.size(); ++i) {
                    // The position of the first character that is not a space. Only spaces lie
                    // before it, so the byte offset is also the column, even in a Japanese row.
                    EXPECT_EQ(line[i].find_first_not_of(' '), header[i].find_first_not_of(' '));
                }
            }
        }
    };
    fitsEveryWidth();
    // The columns before the outcome end at 78, and two spaces more use up all 80. The outcome has
    // no room left beside them and goes on to its own row, indented by two.
    EXPECT_EQ(texts.HistoryHeader(80),
              "開始日時             実行元      機器             更新前    "
              "ブロック  所要時間\n  結果");
    EXPECT_EQ(texts.HistoryLine(verified, 80), "2025-05-01 10:00:03  ウィンドウ  192.168.100.200  "
                                               "Ver.1.20  32/32     0.4 秒\n  完了、確認済み: "
                                               "Ver.1.30");
    // The first row ends after 31 columns, since the address would need 17 more. In the last row
    // the time and the outcome share the space: 12 columns up to the outcome and 24 for its words
    // make 36.
    EXPECT_EQ(texts.HistoryLine(verified, 40), "2025-05-01 10:00:03  ウィンドウ\n"
                                               "  192.168.100.200  Ver.1.20  32/32\n"
                                               "  0.4 秒    完了、確認済み: Ver.1.30");
    // A width at which all fits must give the same text as none at all, the form a pipe gets; a
    // difference would mean that the two are laid out apart.
    EXPECT_EQ(texts.HistoryLine(verified, 132), texts.HistoryLine(verified));

    const ScopedCatalogs english(kEnglish);
    // Run again because the words, and with them the widths of the columns and the places of the
    // breaks, are different in English.
    fitsEveryWidth();
    EXPECT_EQ(texts.HistoryHeader(80),
              "Started              By        Unit             Before    Blocks  Took\n  Outcome");
    // The second row takes 74 columns, and " Status" would make it 81, so the line breaks after
    // the comma. The break replaces the space; it does not follow it.
    EXPECT_EQ(texts.HistoryLine(failed, 80),
              "2025-05-01 10:00:03  terminal  192.168.100.200  Ver.1.20  7/32    0.4 s\n"
              "  failed at block 7: the unit's answer ended before its head was complete,\n"
              "  Status = 0");
    // Where the outcome starts in English: 21 columns for the date, 10 for the front end, 17 for
    // the address, 10 for the version and 8 each for the blocks and the time, each with its two
    // spaces, make 74.
    const std::string outcomeColumn(74, ' ');
    // 100 columns leave 26 for the outcome, which "unit's answer ended before" fills exactly. The
    // rows after the first repeat only the indent, so the outcome reads as a block of its own.
    EXPECT_EQ(texts.HistoryLine(failed, 100),
              "2025-05-01 10:00:03  terminal  192.168.100.200  Ver.1.20  7/32    0.4 s   failed "
              "at block 7: the\n" +
                  outcomeColumn + "unit's answer ended before\n" + outcomeColumn +
                  "its head was complete,\n" + outcomeColumn + "Status = 0");
    // The narrowest width tested. The front end and the address together would need 27 columns, so
    // each has its own row, while version and blocks still fit in one. "failed at block 7:" with
    // its indent fills all 20.
    EXPECT_EQ(texts.HistoryLine(failed, 20), "2025-05-01 10:00:03\n"
                                             "  terminal\n"
                                             "  192.168.100.200\n"
                                             "  Ver.1.20  7/32\n"
                                             "  0.4 s\n"
                                             "  failed at block 7:\n"
                                             "  the unit's answer\n"
                                             "  ended before its\n"
                                             "  head was complete,\n"
                                             "  Status = 0");
    // The header too must be the same as without a width, or it would not match the attempts
    // printed under it.
    EXPECT_EQ(texts.HistoryHeader(132), texts.HistoryHeader());
}

} // namespace
