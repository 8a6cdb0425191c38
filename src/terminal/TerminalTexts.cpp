/*
 * Builds the strings that the command-line updater shows: prompts, progress, results, warnings and
 * history rows, plus JSON objects for scripts. Nothing here prints; callers get a std::string and
 * decide where it goes. A text usually starts as a Japanese source string, is looked up in the
 * catalogs by Tr, has its numbered places filled with arg and leaves through Printable. The JSON
 * builders and Version skip that last step, and JSON keys and keywords are not translated. No call
 * leaves state behind for the next, but lookups happen at call time, so the translators must be
 * installed before the first text is asked for.
 */
#include "terminal/TerminalTexts.h"

#include "core/HistoryNotices.h"
#include "core/HistoryReader.h"
#include "core/TransferHistory.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/NotFoundTexts.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/AddressText.h"
#include "platform/InstanceLock.h"
#include "platform/Texts.h"
#include "terminal/TextWidth.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using platform::AddressText;
using platform::Text;
// Integer division: the KiB amounts in ProgressBar and ProgressLine are exact only while the block
// payload is a multiple of 1024 bytes.
constexpr unsigned kKiBPerBlock = UpdateImage::kBlockPayloadSize / 1024;
// Cells between the brackets only. The two brackets and the space after them take three more
// columns, which ProgressBar subtracts when it fits the bar to a terminal.
constexpr int kBarWidth = 24;
// A bar shorter than this shows too little to be worth its room.
constexpr int kShortestBar = 8;

// Runs snprintf twice, first to measure and then to write. A negative result, which means a
// formatting error, becomes size 0, so the text comes out empty instead of asking for a huge
// string. The size + 1 in the second call makes room for the terminating null, which lands on the
// string's own terminator.
template <typename... Args> std::string Format(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// The context must be the one named in the QT_TRANSLATE_NOOP marks around the sources: the marks
// let lupdate collect the strings, and this call finds them at run time. With a different context
// the lookup fails and the Japanese source is returned. Not to be confused with platform::Tr,
// which takes a Text value.
QString Tr(const char* source) {
    return QCoreApplication::translate("TerminalTexts", source);
}

// The unit belongs to the translated string, so a caller puts the result into its sentence without
// adding a word for seconds of its own.
QString Seconds(double seconds, int decimals) {
    return QCoreApplication::translate("TerminalTexts", "%1 秒")
        .arg(QString::number(seconds, 'f', decimals));
}

// Whole seconds are shown without decimals, anything else with one: 90000 ms gives "90 秒" and 1500
// ms gives "1.5 秒".
QString Seconds(std::chrono::milliseconds limit) {
    return Seconds(static_cast<double>(limit.count()) / 1000, limit.count() % 1000 == 0 ? 0 : 1);
}

QString VersionText(std::uint16_t version) {
    return CZELUpdaterDoc::FormatVersionText(version);
}

// A yes-or-no test: UnitLine and UnitJson show every other unit type as a child.
bool IsBaseUnit(const SearchResult& unit) {
    return unit.unitType == DiscoveryDatagram::kBaseUnit;
}

// `text` and spaces up to `columns`: a table's cell, whatever the language.
QString Pad(const QString& text, int columns) {
    // Counts display columns, not characters, because a Japanese character usually fills two
    // columns of a terminal. Text already wider than the cell is returned whole, never cut, and
    // pushes whatever follows it to the right.
    return text + QString(std::max(0, columns - DisplayColumns(text)), u' ');
}

} // namespace

// Not passed through Printable, unlike the versions that appear inside the sentences below.
std::string TerminalTexts::Version(std::uint16_t version) {
    return CZELUpdaterDoc::FormatVersionText(version).toStdString();
}

std::string TerminalTexts::Printable(const QString& text) const {
    return m_text.Printable(text);
}

std::string TerminalTexts::Printable(const std::string& text) const {
    return m_text.Printable(text);
}

std::string TerminalTexts::UsageError(const QString& error) const {
    return Printable(
        error + u'\n' +
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "使い方は zel-update --help で表示できます。")));
}

// Without a timeout the search has no single length to announce, so the text gives the approximate
// time per interface or address. That figure of 6 seconds is written into the string and its
// translations; it has to be changed by hand if the search's timing changes.
std::string TerminalTexts::Listening(std::optional<std::chrono::milliseconds> timeout) const {
    if (timeout) {
        return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1間、機器を探しています…"))
                             .arg(Seconds(*timeout)));
    }
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts",
        "機器を探しています（ネットワークインターフェースまたはアドレスごとに約 6 秒）…")));
}

std::string TerminalTexts::UnitLine(const SearchResult& unit,
                                    const std::optional<std::string>& link) const {
    // Both words are looked up even though only one is shown, so that the column is as wide as the
    // wider of them in the current language. The version then starts at the same place on base and
    // child lines.
    const QString base = Tr(QT_TRANSLATE_NOOP("TerminalTexts", "親機"));
    const QString child = Tr(QT_TRANSLATE_NOOP("TerminalTexts", "子機"));
    const int kindColumns = std::max(DisplayColumns(base), DisplayColumns(child));
    // 15 columns hold the longest dotted IPv4 address, such as 255.255.255.255. The link comes
    // last because its length is not bounded and nothing has to line up after it.
    QString line = Pad(AddressText(unit.address), 15) + QStringLiteral("  ") +
                   Pad(IsBaseUnit(unit) ? base : child, kindColumns) + QStringLiteral("  ") +
                   VersionText(unit.version);
    if (link) {
        line += QStringLiteral("  ") + QString::fromStdString(*link);
    }
    return Printable(line);
}

std::string TerminalTexts::UnitJson(const SearchResult& unit,
                                    const std::optional<std::string>& link) {
    // Meant for programs: the kind is a fixed English word, while unit_type carries the raw
    // number, so a type that is merely "not base" can still be told apart. The interface key is
    // present even without a link, with null as its value, so a reader need not test whether the
    // key exists. Compact output keeps each unit on one line, without a newline at its end.
    const QJsonObject object{
        {QStringLiteral("address"), AddressText(unit.address)},
        {QStringLiteral("interface"),
         link ? QJsonValue(QString::fromStdString(*link)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("kind"),
         IsBaseUnit(unit) ? QStringLiteral("base") : QStringLiteral("child")},
        {QStringLiteral("unit_type"), unit.unitType},
        {QStringLiteral("version"), VersionText(unit.version)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string TerminalTexts::NotFound(const NotFoundCause& cause,
                                    const std::vector<std::uint32_t>& addresses) const {
    // The window's words: its caption, then the likely cause.
    const QString text = platform::Tr(Text::BaseUnitNotFoundCaption) + u'\n';
    // Every cause but a firewall is fully explained by its own text. For a firewall the advice
    // depends on whether addresses were given, which the two branches below decide.
    if (cause.kind != NotFoundCause::Kind::Firewall) {
        return Printable(text + NotFoundCauseText(cause));
    }
    // With no address named, the useful next step is to name one, so --address is suggested only
    // here. Someone who already used it gets the list of addresses that stayed silent instead.
    if (addresses.empty()) {
        return Printable(
            text + FirewallCauseText() + u'\n' +
            Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                                 "親機のIPアドレスがわかる場合は、--address IP で指定してください。"
                                 "直接送る問い合わせは、このようなファイアウォールを通ります。")));
    }
    // A probe sent straight to an address gets through a firewall: the address is wrong, or
    // the unit is off.
    QStringList named;
    for (const std::uint32_t address : addresses) {
        named << AddressText(address);
    }
    return Printable(text + platform::Tr(Text::NoAnswerAtAddress).arg(named.join(u", ")));
}

// Only the cause's words, without the "not found" caption that NotFound puts first: with the port
// taken, nothing can be said about whether a unit is there.
std::string TerminalTexts::PortInUse(const NotFoundCause& cause) const {
    return Printable(NotFoundCauseText(cause));
}

std::string TerminalTexts::Searching() const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "親機を探しています…")));
}

std::string TerminalTexts::FoundUnit(const SearchResult& unit, std::uint16_t imageVersion) const {
    return Printable(AddressText(unit.address) + QStringLiteral(": ") + VersionText(unit.version) +
                     QStringLiteral(" → ") + VersionText(imageVersion));
}

// The text ends in a space so that the typed answer stands apart from the bracket; a translation
// has to keep it. The same goes for the other questions ending in a bracket.
std::string TerminalTexts::Question() const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "アップデートしますか？ [y/N] ")));
}

std::string TerminalTexts::AlreadyRuns(const SearchResult& unit) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 はすでにイメージと同じ %2 で動作しています。"))
            .arg(AddressText(unit.address), VersionText(unit.version)));
}

// The sentence uses its places out of order, %1, %3, %2. They are filled by number, not by
// position, so each translation may order them as its grammar needs, while the arguments here must
// stay in the order address, unit's version, image's version.
std::string TerminalTexts::WouldInstallOlder(const SearchResult& unit,
                                             std::uint16_t imageVersion) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                             "%1 はイメージの %3 より新しい %2 で動作しています。"
                             "このまま進めると古いバージョンをインストールします。"))
            .arg(AddressText(unit.address), VersionText(unit.version), VersionText(imageVersion)));
}

std::string TerminalTexts::ReinstallQuestion(std::uint16_t imageVersion) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 をもう一度インストールしますか？ [y/N] "))
            .arg(VersionText(imageVersion)));
}

std::string TerminalTexts::OlderQuestion(std::uint16_t imageVersion) const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                                          "古いバージョンの %1 をインストールしますか？ [y/N] "))
                         .arg(VersionText(imageVersion)));
}

std::string TerminalTexts::ReinstallRefused() const {
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts", "何も送信していません。親機はすでにこのバージョンで動作しています。"
                         "もう一度インストールするには --allow-reinstall を付けてください。")));
}

std::string TerminalTexts::OlderRefused() const {
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts", "何も送信していません。古いバージョンをインストールすることになります。"
                         "そうするには --allow-older を付けてください。")));
}

std::string TerminalTexts::NotUpdated() const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "アップデートしませんでした。")));
}

std::string TerminalTexts::SeveralUnits(std::size_t count) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "親機が %1 台応答しました。")).arg(count));
}

std::string TerminalTexts::ChoiceLine(std::optional<std::size_t> number, const SearchResult& unit,
                                      const std::optional<std::string>& link) const {
    // The number is right-aligned in three columns, so that 2 gives "  2) " and 12 gives " 12) "
    // and the addresses stay in line up to 999 units. Without a number the line is just indented,
    // for a list that offers no choice.
    QString line = number ? QStringLiteral("%1) ").arg(*number, 3) : QStringLiteral("  ");
    line += Pad(AddressText(unit.address), 15) + QStringLiteral("  ") + VersionText(unit.version);
    if (link) {
        line += QStringLiteral("  ") + QString::fromStdString(*link);
    }
    return Printable(line);
}

std::string TerminalTexts::WhichUnit(std::size_t count) const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "どの親機をアップデートしますか？ "
                                                           "[1-%1、Enter で中止] "))
                         .arg(count));
}

std::string TerminalTexts::NotAChoice(std::size_t count) const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "1 から %1 までの番号を入力して"
                                                           "ください（Enter で中止します）。"))
                         .arg(count));
}

// Ends in a colon, so the lines naming the units have to follow it directly.
std::string TerminalTexts::SeveralUnitsRefused(std::size_t count) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "何も送信していません。親機が %1 台応答したため、"
                                              "アップデートする親機を --address IP で指定して"
                                              "ください:"))
            .arg(count));
}

// The 3 seconds are part of the wording, not an argument. Changing how long a second Ctrl+C is
// waited for means changing this text and its translations as well.
std::string TerminalTexts::UpdateRunning() const {
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts", "アップデート中です。途中で止めないでください。それでも中止する場合は、"
                         "3 秒以内にもう一度 Ctrl+C を押してください。")));
}

std::string TerminalTexts::ProgressBar(std::uint32_t accepted, std::uint32_t total,
                                       std::optional<double> bytesPerSecond, int columns) const {
    const auto bar = [&](int width) {
        // Rounds down, so the bar is full only when the last block has been accepted. With 10 of
        // 32 blocks and a width of 24, 240 / 32 gives 7 filled cells and 17 empty ones. A total of
        // 0 draws an empty bar instead of dividing by zero. The two parts add up to the width as
        // long as accepted does not exceed total.
        const int filled = total == 0 ? 0 : static_cast<int>(accepted * width / total);
        return u'[' + QString(filled, u'█') + QString(width - filled, u'░') + QStringLiteral("] ");
    };
    // The accepted count is padded to two places, and the KiB amount below to three, so that the
    // text keeps its length while the numbers grow and does not jitter when the row is redrawn.
    const QString blocks = Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1/%2 ブロック"))
                               .arg(QStringLiteral("%1").arg(accepted, 2), QString::number(total));
    const QString amounts = Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1/%2 ブロック  %3/%4 KiB"))
                                .arg(QStringLiteral("%1").arg(accepted, 2), QString::number(total),
                                     QStringLiteral("%1").arg(accepted * kKiBPerBlock, 3),
                                     QString::number(total * kKiBPerBlock));
    // The two leading spaces belong to the rate itself, so leaving it out leaves no gap at the end
    // of the line.
    QString rate;
    if (bytesPerSecond) {
        // Switches to MiB at 1024 KiB/s: 819200 bytes per second reads "800 KiB/s", and 1572864
        // reads "1.5 MiB/s".
        const double kib = *bytesPerSecond / 1024;
        rate = QString::fromStdString(kib >= 1024 ? Format("  %.1f MiB/s", kib / 1024)
                                                  : Format("  %.0f KiB/s", kib));
    }
    std::string whole = Printable(bar(kBarWidth) + amounts + rate);
    // Zero or less stands for no known width, and then nothing is shortened. HistoryColumns::Row
    // treats its columns the same way.
    if (columns <= 0) {
        return whole;
    }
    // One row: a line wider than the terminal would be wrapped on to the next.
    // The last column stays free too: a line that fills the row leaves some terminals
    // waiting to wrap. What gives way, in turn: the width of the bar, down to its
    // shortest, then the rate, then the KiB (each time the bar takes the room again), and
    // last the bar itself; the count of blocks stays.
    const int room = columns - 1;
    if (DisplayColumns(whole) <= room) {
        return whole;
    }
    // Ordered from most to least detail; the first entry that leaves room for a usable bar wins,
    // so the order is what decides which detail is given up first.
    const QString lines[] = {amounts + rate, amounts, blocks};
    for (const QString& rest : lines) {
        // The 3 is for the brackets and the space after them. If the rest takes 20 columns, a
        // terminal of 40 has room 39 and gets a bar of 39 - 20 - 3 = 16; at 32 columns the bar is
        // 8, the shortest allowed; at 31 it would be 7, so the next, shorter text is tried. The
        // upper limit stops a short text from stretching the bar beyond its normal width. Widths
        // are measured after Printable, on the text as it will be shown.
        const int barWidth = std::min(kBarWidth, room - DisplayColumns(Printable(rest)) - 3);
        if (barWidth >= kShortestBar) {
            return Printable(bar(barWidth) + rest);
        }
    }
    // Not even the shortest bar fits beside the count of blocks, so the count stands alone, cut if
    // it is still too wide.
    return CutToColumns(Printable(blocks), room);
}

// The same figures as ProgressBar but as a plain sentence, with no bar, padding or fitting to a
// width, so it can stand as a line of its own.
std::string TerminalTexts::ProgressLine(std::uint32_t accepted, std::uint32_t total) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1/%2 ブロック受け付け済み（%3/%4 KiB）"))
            .arg(accepted)
            .arg(total)
            .arg(accepted * kKiBPerBlock)
            .arg(total * kKiBPerBlock));
}

std::string TerminalTexts::Done() const {
    return Printable(platform::Tr(Text::UpdateDone));
}

std::string TerminalTexts::Failed(const TransferOutcome& outcome) const {
    // The window's message without its carriage return, then which block it was. The
    // product's words lead straight into the error text, as in the window; with no error
    // text, a trailing space goes.
    QString text = platform::Tr(Text::UpdateFailed);
    // The trailing space is there to join the error text; with nothing to join, it would dangle at
    // the end of the line.
    if (outcome.errorText.isEmpty()) {
        while (text.endsWith(u' ')) {
            text.chop(1);
        }
    }
    // Appended, not filled in with arg, and the later arg calls work only on their own strings. A
    // percent sign followed by a digit in the error text is therefore never mistaken for a place
    // to fill.
    text += outcome.errorText;
    text += QStringLiteral("\nStatus = %1\n").arg(outcome.status);
    // The accepted count appears twice on purpose. Blocks are numbered from 0, so the number
    // accepted is also the number of the first block that was not: after 5 accepted blocks, 0 to
    // 4, block 5 is the one that failed.
    text += Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                                 "ブロック %1 が受け付けられませんでした。"
                                 "親機が受け付けたのは %3 ブロック中 %2 ブロックです。"))
                .arg(outcome.acceptedBlocks)
                .arg(outcome.acceptedBlocks)
                .arg(UpdateImage::kBlockCount);
    return Printable(text);
}

std::string TerminalTexts::TransferInterrupted(std::uint32_t acceptedBlocks) const {
    // Handled apart because there is no last accepted block to name: the count is unsigned, and 0
    // - 1 below would wrap round to 4294967295.
    if (acceptedBlocks == 0) {
        return Printable(
            Tr(QT_TRANSLATE_NOOP("TerminalTexts", "親機がブロックを受け付ける前に中断しました。"
                                                  "アップデートは完了していません。")));
    }
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                             "中断しました。親機が最後に受け付けたのはブロック %1 です"
                             "（%3 ブロック中 %2 ブロック）。アップデートは完了していません。"
                             "もう一度 zel-update send を実行してください。"))
            .arg(acceptedBlocks - 1)
            .arg(acceptedBlocks)
            .arg(UpdateImage::kBlockCount));
}

std::string TerminalTexts::ImageDamaged() const {
    return Printable(platform::Tr(Text::ImageDamaged));
}

std::string TerminalTexts::VerifyWaiting(std::uint32_t address, std::uint16_t version,
                                         std::chrono::milliseconds limit) const {
    // The limit already carries its unit from Seconds, so the sentence has no word for seconds
    // next to its place.
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                             "%2 が %3 以降のバージョンで応答するのを最大 %1待っています…"))
            .arg(Seconds(limit), AddressText(address), VersionText(version)));
}

std::string TerminalTexts::Verified(std::uint32_t address, std::uint16_t version) const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 が %2 で起動しました。"))
                         .arg(AddressText(address), VersionText(version)));
}

std::string TerminalTexts::NotVerified(std::uint32_t address, std::uint16_t version,
                                       std::chrono::milliseconds limit,
                                       std::optional<std::uint16_t> heard, bool restarted) const {
    // Tested first: if nothing was heard there is no version to report, and `restarted` plays no
    // part in the message.
    if (!heard) {
        return Printable(
            Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 は %3以内に %2 以降のバージョンで"
                                                  "応答しませんでした。応答がありません。"))
                .arg(AddressText(address), VersionText(version), Seconds(limit)));
    }
    // The unit did go silent and come back, but with too old a version, so the version it answers
    // with says enough.
    if (restarted) {
        return Printable(
            Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 は %3以内に %2 以降のバージョンで"
                                                  "応答しませんでした。%4 で応答しています。"))
                .arg(AddressText(address), VersionText(version), Seconds(limit),
                     VersionText(*heard)));
    }
    // The unit kept answering throughout, so its answers may come from before any restart.
    // NeverRestarted supplies the end of this sentence, which means its wording, in each language,
    // has to read on from the clause before %5.
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 は %3以内に %2 以降のバージョンで"
                                              "応答しませんでした。%4 で応答していますが、%5"))
            .arg(AddressText(address), VersionText(version), Seconds(limit), VersionText(*heard),
                 QString::fromStdString(NeverRestarted())));
}

// Spells out the complete probe command with the address filled in, so that it can be copied as it
// stands. A change to the option's syntax has to be carried over to this string.
std::string TerminalTexts::VerifyPortInUse(std::uint32_t address) const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                                          "イメージは送信しましたが、アップデートは確認されて"
                                          "いません。ポートが空いたら zel-update probe "
                                          "--address=%1 で親機のバージョンを確かめてください。"))
                         .arg(AddressText(address)));
}

std::string TerminalTexts::NeverRestarted() const {
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts", "一度も応答が途絶えず、再起動したことが確かめられないため、"
                         "この応答からはイメージが書き込まれたとは言えません。")));
}

std::string TerminalTexts::NoSleepLock(const platform::SleepLockFailure& failure) const {
    return Printable(m_text.Tr(Text::NoSleepLock).arg(failure.Describe(m_text)));
}

// Says that the signal is delayed, not ignored: the program still ends, but after the transfer,
// since stopping between blocks would leave part of an image on the unit.
std::string TerminalTexts::HeldBack(int signal) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                             "%1 を保留しました。ブロックの送信中に打ち切ると、親機にイメージの"
                             "一部だけが残ってしまうためです。転送が終わってから zel-update を"
                             "終了します。"))
            .arg(QString::fromStdString(m_text.SignalName(signal))));
}

// The follow-up to HeldBack once the transfer is over: the held signal now cancels the wait for
// the unit's answer, and the update remains unconfirmed.
std::string TerminalTexts::VerifySkipped(std::uint32_t address, int signal) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                             "転送中に %2 を受け取ったため、%1 の応答は待ちません。"
                             "アップデートは確認されていません。"))
            .arg(AddressText(address), QString::fromStdString(m_text.SignalName(signal))));
}

std::string TerminalTexts::Interrupted() const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "中断しました。")));
}

std::string TerminalTexts::EndedBy(int signal) const {
    // Whoever pressed Ctrl+C knows what happened and needs no signal name; any other signal
    // probably came from elsewhere, so it is named.
    if (signal == SIGINT) {
        return Interrupted();
    }
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1 で終了しました。"))
                         .arg(QString::fromStdString(m_text.SignalName(signal))));
}

std::string TerminalTexts::NoTerminalForTheQuestion() const {
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts", "標準入力が端末ではないため、確認できません。"
                         "確認なしでアップデートするには --yes を付けてください。")));
}

std::string
TerminalTexts::Locked(const std::optional<platform::InstanceLock::Holder>& holder) const {
    // The lock is held but nothing is known of its holder, so the message makes do without the
    // part in parentheses.
    if (!holder) {
        return Printable(Tr(QT_TRANSLATE_NOOP(
            "TerminalTexts", "アップデーター（ウィンドウまたは zel-update）がすでに実行中です。"
                             "終了してから、もう一度お試しください。")));
    }
    // A user without a name is named by number, as ps does.
    const QString user =
        holder->user.empty() ? QString::number(holder->uid) : QString::fromStdString(holder->user);
    // A pid of 0 or less means it is not known, and then only the user is named. The phrase is
    // built first and goes into the sentence below as a single argument.
    const QString who = holder->pid > 0
                            ? Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ユーザー %1、PID %2"))
                                  .arg(user)
                                  .arg(holder->pid)
                            : Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ユーザー %1")).arg(user);
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                             "アップデーター（ウィンドウまたは zel-update）がすでに実行中です"
                             "（%1）。終了してから、もう一度お試しください。"))
            .arg(who));
}

std::string TerminalTexts::LockUnavailable(const platform::InstanceLock::Problem& problem) const {
    return Printable(platform::InstanceLock::UnavailableText(problem, m_text));
}

std::string TerminalTexts::NoNetworkLibrary() const {
    return Printable(Tr(QT_TRANSLATE_NOOP(
        "TerminalTexts", "ネットワークライブラリ（libcurl）を初期化できませんでした。")));
}

namespace {

QString OutcomeText(const HistoryRecord& attempt) {
    using Outcome = HistoryRecord::Outcome;
    // There is no default case, so a compiler that checks switches over enums can point out an
    // outcome added later. The empty return after the switch only serves values outside the enum.
    switch (attempt.outcome) {
    case Outcome::Unfinished:
        // IsRunning is asked before EndUnknown, and HistoryJson asks in the same order for
        // "running", "unknown" and "cut". Keep the two in step, or the table and the JSON will
        // disagree about the same attempt.
        if (attempt.IsRunning()) {
            return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "実行中"));
        }
        return attempt.EndUnknown()
                   ? Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                                          "終了を記録できず、完了したかどうか不明"))
                   : Tr(QT_TRANSLATE_NOOP("TerminalTexts", "途切れて未完了"));
    case Outcome::Done:
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "完了"));
    // As in Failed, the number of accepted blocks serves as the number of the block that was
    // turned down, because blocks count from 0.
    case Outcome::Refused:
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ブロック %1 で拒否、Status = %2"))
            .arg(attempt.acceptedBlocks)
            .arg(attempt.status);
    case Outcome::Failed:
        if (attempt.errorText.isEmpty()) {
            return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ブロック %1 で失敗、Status = %2"))
                .arg(attempt.acceptedBlocks)
                .arg(attempt.status);
        }
        // The error text goes in last although its place comes before the status. Each chained arg
        // call replaces the lowest-numbered place left in the whole string, so an error text
        // inserted earlier could have its own "%2" filled by mistake.
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ブロック %1 で失敗: %3、Status = %2"))
            .arg(attempt.acceptedBlocks)
            .arg(attempt.status)
            .arg(attempt.errorText);
    case Outcome::Aborted:
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ブロック %1 で中止"))
            .arg(attempt.acceptedBlocks);
    case Outcome::ImageDamaged:
        return Tr(
            QT_TRANSLATE_NOOP("TerminalTexts", "送信せず（組み込みのアップデートデータが破損）"));
    case Outcome::Declined:
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "取りやめ（何も送信していません）"));
    }
    return {};
}

// The texts begin with a comma because HistoryLine appends them directly to OutcomeText. An
// attempt that never asked for verification adds nothing, not even the comma.
QString VerifyText(const HistoryRecord& attempt) {
    using Verify = HistoryRecord::Verify;
    switch (attempt.verify) {
    case Verify::NotAsked:
        return {};
    case Verify::Verified:
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "、確認済み: %1")).arg(attempt.verifyVersion);
    case Verify::NotVerified:
        // An empty version means that the unit never answered; otherwise the version it answered
        // with is shown.
        return attempt.verifyVersion.isEmpty()
                   ? Tr(QT_TRANSLATE_NOOP("TerminalTexts", "、未確認（応答なし）"))
                   : Tr(QT_TRANSLATE_NOOP("TerminalTexts", "、未確認（%1 で応答）"))
                         .arg(attempt.verifyVersion);
    case Verify::Interrupted:
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "、確認を中断"));
    }
    return {};
}

// Which program ran an attempt, as the file names it.
QString FrontEndText(const QString& frontEnd) {
    if (frontEnd == QLatin1String("window")) {
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ウィンドウ"));
    }
    if (frontEnd == QLatin1String("terminal")) {
        return Tr(QT_TRANSLATE_NOOP("TerminalTexts", "端末"));
    }
    // A name not known here is shown as the file has it, so a record from another front end still
    // says who ran it.
    return frontEnd;
}

// The history's columns: the header's words, each column as wide as the widest of its
// header and the values it takes (the outcome, last, takes what it needs).
struct HistoryColumns {
    // On a terminal too narrow for a row, the columns that do not fit go on to rows of
    // their own, indented this far.
    static constexpr int kIndent = 2;
    // The room the outcome needs beside the other columns, about that of its usual words
    // ("done, verified: Ver.1.30"); with less, it has rows of its own.
    static constexpr int kOutcomeRoom = 24;

    // Looked up whenever a HistoryColumns is built, so the words follow the current language. The
    // order is that of the cells in HistoryLine. There are seven headers but six widths: the
    // outcome has none.
    std::array<QString, 7> header{
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "開始日時")),
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "実行元")),
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "機器")),
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "更新前")),
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "ブロック")),
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "所要時間")),
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "結果")),
    };
    // The least widths, in the order of the header: 19 is the length of "yyyy-MM-dd HH:mm:ss", 15
    // that of the longest IPv4 address, and 8 that of a version such as "Ver.1.30". The
    // constructor only ever widens them.
    std::array<int, 6> widths{19, 8, 15, 8, 6, 6};

    HistoryColumns() {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayColumns(header[i]));
        }
        // The translated names can be wider than the column's header: "ウィンドウ" takes 10 columns
        // where the least width is 8. The widths depend on the language and not on the records, so
        // every row agrees without the whole history being read first.
        for (const char* frontEnd : {"window", "terminal"}) {
            widths[1] = std::max(widths[1], DisplayColumns(FrontEndText(QLatin1String(frontEnd))));
        }
    }

    // The cells on one line, or, given the terminal's width in `columns`, on as many rows
    // as they need within it. The widths are the same for every row, so the header and
    // the attempts break at the same columns and stay aligned; the outcome is wrapped
    // between words within its own column.
    std::string Row(const std::array<QString, 7>& cells, const TerminalTexts& texts,
                    int columns) const {
        // With no width to keep to, everything goes on one line and the outcome is not wrapped,
        // which suits output going to a file or another program.
        if (columns <= 0) {
            QString row;
            for (std::size_t i = 0; i < widths.size(); ++i) {
                row += Pad(cells[i], widths[i]) + QStringLiteral("  ");
            }
            return texts.Printable(row + cells.back());
        }
        std::vector<std::string> rows{std::string()};
        // Counts the columns by the fixed widths, not by the text actually added. A cell that
        // overflows shifts its neighbours but does not move the breaks, so they fall in the same
        // places on every row.
        int at = 0; // where the current row ends
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // The 2 is the gap between columns. With the least widths on 60 columns, the first
            // four cells end at 56; the fifth would end at 56 + 2 + 6 = 64, so it starts a new row
            // at the indent and ends at 8, and the sixth ends at 16. The first cell never breaks,
            // as that would leave an empty row above it.
            if (i > 0 && at + 2 + widths[i] > columns) {
                rows.emplace_back(kIndent, ' ');
                at = kIndent;
            } else if (i > 0) {
                rows.back() += "  ";
                at += 2;
            }
            rows.back() += texts.Printable(Pad(cells[i], widths[i]));
            at += widths[i];
        }
        // With the least widths on one row, the cells end at 72 and the outcome would start at 74.
        // A terminal of 98 columns leaves exactly 24 and keeps it there; one of 80 leaves 6, so it
        // moves to a row of its own with 78 columns to use.
        int outcomeAt = at + 2;
        if (columns - outcomeAt >= kOutcomeRoom) {
            rows.back() += "  ";
        } else {
            rows.emplace_back(kIndent, ' ');
            outcomeAt = kIndent;
        }
        // Wrapped to the room that is left from where the outcome starts. Splitting gives at least
        // one piece even for an empty text, so front() below has something to take.
        const QStringList outcome =
            QString::fromStdString(
                WrapToColumns(texts.Printable(cells.back()), columns - outcomeAt))
                .split(u'\n');
        rows.back() += outcome.front().toStdString();
        // Further lines are indented to where the outcome began, so it reads as one block whether
        // it stands beside the other cells or below them.
        for (qsizetype i = 1; i < outcome.size(); ++i) {
            rows.push_back(std::string(static_cast<std::size_t>(outcomeAt), ' ') +
                           outcome[i].toStdString());
        }
        std::string joined;
        for (std::string& row : rows) {
            // Drops the padding and gaps that end a row where a break follows or the outcome is
            // empty.
            while (!row.empty() && row.back() == ' ') {
                row.pop_back();
            }
            // Newlines go between rows only; the caller ends the last one.
            joined += (joined.empty() ? "" : "\n") + row;
        }
        return joined;
    }
};

} // namespace

std::string TerminalTexts::HistoryHeader(int columns) const {
    // Builds its own table, as HistoryLine does for each attempt. They line up because the widths
    // depend only on the language, provided that both calls are given the same `columns`.
    const HistoryColumns table;
    return table.Row(table.header, *this, columns);
}

std::string TerminalTexts::HistoryLine(const HistoryRecord& attempt, int columns) const {
    const QString unknown = QStringLiteral("?");
    const bool ended = attempt.outcome != HistoryRecord::Outcome::Unfinished;
    QString took = QStringLiteral("-");
    // Below ten seconds a decimal is shown, from there on none: 9500 ms gives 9.5 and 12340 ms
    // gives 12. An attempt without a recorded duration keeps the dash.
    if (attempt.durationMs) {
        const double seconds = static_cast<double>(*attempt.durationMs) / 1000;
        took = Seconds(seconds, seconds < 10 ? 1 : 0);
    }
    // One cell for each header, in the same order. A question mark stands for a value the record
    // lacks; a dash in the blocks column marks an attempt whose end was not recorded, where the
    // count would look like a final result.
    const std::array<QString, 7> cells{
        attempt.started.isValid()
            ? attempt.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : unknown,
        FrontEndText(attempt.frontEnd),
        attempt.address.isEmpty() ? unknown : attempt.address,
        attempt.versionBefore.isEmpty() ? unknown : attempt.versionBefore,
        ended ? QStringLiteral("%1/%2").arg(attempt.acceptedBlocks).arg(UpdateImage::kBlockCount)
              : QStringLiteral("-"),
        took,
        OutcomeText(attempt) + VerifyText(attempt),
    };
    return HistoryColumns().Row(cells, *this, columns);
}

std::string TerminalTexts::HistoryJson(const HistoryRecord& attempt) {
    QJsonObject object = attempt.ToJson();
    // Works on the object ToJson returned, so the record itself keeps both entries.
    object.remove(QStringLiteral("process"));
    object.remove(QStringLiteral("part_lost"));
    if (attempt.outcome == HistoryRecord::Outcome::Unfinished) {
        // Insert replaces the outcome already under this key with the finer state that OutcomeText
        // shows in words, so a script need not work it out.
        object.insert(QStringLiteral("outcome"), attempt.IsRunning()    ? QStringLiteral("running")
                                                 : attempt.EndUnknown() ? QStringLiteral("unknown")
                                                                        : QStringLiteral("cut"));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string TerminalTexts::HistoryEmpty(const std::string& path) const {
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "アップデートの記録はまだありません（%1）。"))
            .arg(QString::fromStdString(path)));
}

std::string TerminalTexts::HistoryDamaged(const std::string& path,
                                          const HistoryDamage& damage) const {
    // The path and the description go into one arg call, which fills all places in a single pass.
    // With chained calls, a "%2" inside a path would be taken for the next place.
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1: %2。この行は読み飛ばしました。"))
                         .arg(QString::fromStdString(path), HistoryDamageText(damage, m_text)));
}

std::string TerminalTexts::HistoryMoreDamaged(const std::string& path, std::size_t count) const {
    // The count is turned into a string first so that it can share one arg call with the path, for
    // the same reason as in HistoryDamaged.
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts",
                                          "%1: ほかにも壊れた行が %2 行あり、読み飛ばしました。"))
                         .arg(QString::fromStdString(path), QString::number(count)));
}

std::string TerminalTexts::HistoryOlderAttempts(const std::string& path, std::size_t count) const {
    // The text promises that the next update trims the file, so it holds only as long as the code
    // that writes the history does so.
    return Printable(
        Tr(QT_TRANSLATE_NOOP("TerminalTexts", "%1: 通常よりはるかに大きいため、古い %2 件の記録は"
                                              "表示していません。次のアップデートで切り詰めます。"))
            .arg(QString::fromStdString(path), QString::number(count)));
}

std::string TerminalTexts::HistoryUnreadable(const HistoryProblem& problem) const {
    return Printable(Tr(QT_TRANSLATE_NOOP("TerminalTexts", "アップデートの記録を読めません: %1"))
                         .arg(HistoryProblemText(problem, m_text)));
}

std::string TerminalTexts::HistoryNotKept(TransferHistory::Part part,
                                          const HistoryProblem& problem) const {
    return Printable(TransferHistory::NotKeptNotice(part, problem, m_text));
}

std::string TerminalTexts::Unfinished(const HistoryRecord& attempt) const {
    return Printable(UnfinishedNotice(attempt, m_text));
}
