#include "terminal/TerminalTexts.h"

#include "core/HistoryFile.h"
#include "discovery/DiscoveryDatagram.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/InstanceLock.h"
#include "platform/Texts.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <string_view>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using platform::Text;
constexpr const char* kProgram = "zel-update";
constexpr unsigned kKiBPerBlock = UpdateImage::kBlockPayloadSize / 1024;
constexpr int kBarWidth = 24;

template <typename... Args> std::string Format(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

std::string Seconds(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) {
        return Format("%lld s", static_cast<long long>(limit.count() / 1000));
    }
    return Format("%.1f s", static_cast<double>(limit.count()) / 1000);
}

bool IsBaseUnit(const SearchResult& unit) {
    return unit.unitType == DiscoveryDatagram::kBaseUnit;
}

} // namespace

bool TerminalTexts::LocaleIsUtf8() {
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr &&
           (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
}

std::string TerminalTexts::Version(std::uint16_t version) {
    return CZELUpdaterDoc::FormatVersionText(version).toStdString();
}

std::string TerminalTexts::Address(std::uint32_t address) {
    return Format("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
}

std::string TerminalTexts::Product(Text id, const char* english) const {
    if (!m_bUtf8) {
        return english;
    }
    const std::string text = platform::Tr(id).toStdString();
    return text.empty() ? english : text;
}

std::string TerminalTexts::Printable(const std::string& text) const {
    if (m_bUtf8) {
        return text;
    }
    // One '?' for each character beyond ASCII: its lead byte counts, its continuation
    // bytes do not.
    std::string ascii;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ascii += c;
        } else if ((byte & 0xC0) != 0x80) {
            ascii += '?';
        }
    }
    return ascii;
}

std::string TerminalTexts::Listening(std::optional<std::chrono::milliseconds> timeout) const {
    const std::string time = timeout ? "for " + Seconds(*timeout)
                                     : std::string("(about 6 s per network interface or address)");
    return "Probing for units " + time + (m_bUtf8 ? "…" : "...");
}

std::string TerminalTexts::UnitLine(const SearchResult& unit,
                                    const std::optional<std::string>& link) const {
    std::string line =
        Format("%-15s  %-10s  %s", Address(unit.address).c_str(),
               IsBaseUnit(unit) ? "base unit" : "child unit", Version(unit.version).c_str());
    if (link) {
        line += "  " + Printable(*link);
    }
    return line;
}

std::string TerminalTexts::UnitJson(const SearchResult& unit,
                                    const std::optional<std::string>& link) {
    const QJsonObject object{
        {QStringLiteral("address"), QString::fromStdString(Address(unit.address))},
        {QStringLiteral("interface"),
         link ? QJsonValue(QString::fromStdString(*link)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("kind"),
         IsBaseUnit(unit) ? QStringLiteral("base") : QStringLiteral("child")},
        {QStringLiteral("unit_type"), unit.unitType},
        {QStringLiteral("version"), QString::fromStdString(Version(unit.version))},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string TerminalTexts::NotFound(const NotFoundCause& cause,
                                    const std::vector<std::uint32_t>& addresses) const {
    std::string text =
        Product(Text::BaseUnitNotFoundCaption, "The base unit was not found.") + "\n";
    if (cause.kind != NotFoundCause::Kind::Firewall || addresses.empty()) {
        text += NotFoundHint(kProgram, cause);
    }
    if (cause.kind != NotFoundCause::Kind::Firewall) {
        return text;
    }
    if (addresses.empty()) {
        return text + "\nIf you know the unit's address, name it with --address IP: a probe sent "
                      "straight to it gets through such a firewall.";
    }
    // A probe sent straight to an address gets through a firewall: the address is wrong, or
    // the unit is off.
    std::string named;
    for (const std::uint32_t address : addresses) {
        named += (named.empty() ? "" : ", ") + Address(address);
    }
    return text + kProgram + ": no unit answered at " + named +
           ". Check the address (the router's list of devices shows it) and that the unit is "
           "switched on.";
}

std::string TerminalTexts::PortInUse(const NotFoundCause& cause) const {
    return Printable(NotFoundReason(cause));
}

std::string TerminalTexts::Searching() const {
    return std::string("Searching for the base unit") + (m_bUtf8 ? "…" : "...");
}

std::string TerminalTexts::FoundUnit(const SearchResult& unit, std::uint16_t imageVersion) const {
    return Address(unit.address) + ": " + Version(unit.version) + (m_bUtf8 ? " → " : " -> ") +
           Version(imageVersion);
}

std::string TerminalTexts::Question() const {
    return "Update? [y/N] ";
}

std::string TerminalTexts::AlreadyRuns(const SearchResult& unit) const {
    return Address(unit.address) + " already runs " + Version(unit.version) +
           ", the version of the image.";
}

std::string TerminalTexts::WouldInstallOlder(const SearchResult& unit,
                                             std::uint16_t imageVersion) const {
    return Address(unit.address) + " runs " + Version(unit.version) + ", newer than the image's " +
           Version(imageVersion) + ": this would install an older version.";
}

std::string TerminalTexts::ReinstallQuestion(std::uint16_t imageVersion) const {
    return "Install " + Version(imageVersion) + " again? [y/N] ";
}

std::string TerminalTexts::OlderQuestion(std::uint16_t imageVersion) const {
    return "Install the older " + Version(imageVersion) + "? [y/N] ";
}

std::string TerminalTexts::ReinstallRefused() const {
    return "nothing sent: the unit already runs this version; add --allow-reinstall to install "
           "it again";
}

std::string TerminalTexts::OlderRefused() const {
    return "nothing sent: this would install an older version; add --allow-older to do so";
}

std::string TerminalTexts::NotUpdated() const {
    return "Not updated.";
}

std::string TerminalTexts::UpdateRunning() const {
    return "The update is running and should not be cut short; press Ctrl+C again within 3 s "
           "to abort it anyway.";
}

std::string TerminalTexts::ProgressBar(std::uint32_t accepted, std::uint32_t total,
                                       std::optional<double> bytesPerSecond) const {
    const int filled = total == 0 ? 0 : static_cast<int>(accepted * kBarWidth / total);
    std::string bar = "[";
    for (int i = 0; i < kBarWidth; ++i) {
        bar += i < filled ? (m_bUtf8 ? "█" : "#") : (m_bUtf8 ? "░" : "-");
    }
    bar += Format("] %2u/%u blocks  %3u/%u KiB", accepted, total, accepted * kKiBPerBlock,
                  total * kKiBPerBlock);
    if (bytesPerSecond) {
        const double kib = *bytesPerSecond / 1024;
        bar += kib >= 1024 ? Format("  %.1f MiB/s", kib / 1024) : Format("  %.0f KiB/s", kib);
    }
    return bar;
}

std::string TerminalTexts::ProgressLine(std::uint32_t accepted, std::uint32_t total) const {
    return Format("%u/%u blocks accepted (%u/%u KiB)", accepted, total, accepted * kKiBPerBlock,
                  total * kKiBPerBlock);
}

std::string TerminalTexts::Done() const {
    return Product(Text::UpdateDone, "The update is complete.");
}

std::string TerminalTexts::Failed(const TransferOutcome& outcome) const {
    // The window's message without its carriage return, then which block it was.
    const std::string error = Printable(outcome.errorText.toStdString());
    // The product's words lead straight into the error text, as in the window; with no
    // error text, a trailing space goes.
    std::string text = Product(Text::UpdateFailed, "The update failed. ");
    if (error.empty()) {
        text.erase(text.find_last_not_of(' ') + 1);
    }
    text += error;
    text += Format("\nStatus = %u", outcome.status);
    text += Format("\nBlock %u was not accepted; the unit took %u of %u blocks.",
                   outcome.acceptedBlocks, outcome.acceptedBlocks, UpdateImage::kBlockCount);
    return text;
}

std::string TerminalTexts::TransferInterrupted(std::uint32_t acceptedBlocks) const {
    if (acceptedBlocks == 0) {
        return "Interrupted before the unit accepted any block. The update is incomplete.";
    }
    return Format("Interrupted: the last block the unit accepted is block %u (%u of %u). The "
                  "update is incomplete: run zel-update send again.",
                  acceptedBlocks - 1, acceptedBlocks, UpdateImage::kBlockCount);
}

std::string TerminalTexts::VerifyWaiting(std::uint32_t address, std::uint16_t version,
                                         std::chrono::milliseconds limit) const {
    return "Waiting up to " + Seconds(limit) + " for " + Address(address) + " to come back with " +
           Version(version) + " or later" + (m_bUtf8 ? "…" : "...");
}

std::string TerminalTexts::Verified(std::uint32_t address, std::uint16_t version) const {
    return Address(address) + " now runs " + Version(version);
}

std::string TerminalTexts::NotVerified(std::uint32_t address, std::uint16_t version,
                                       std::chrono::milliseconds limit,
                                       std::optional<std::uint16_t> heard, bool restarted) const {
    std::string text = Address(address) + " did not come back with " + Version(version) +
                       " or later within " + Seconds(limit);
    if (!heard) {
        return text + "; it did not answer";
    }
    text += "; it answers with " + Version(*heard);
    return restarted ? text : text + ", but " + NeverRestarted();
}

std::string TerminalTexts::NeverRestarted() const {
    return "it never stopped answering: it did not visibly restart, so its answer does not show "
           "that it took the image";
}

std::string TerminalTexts::NoSleepLock(const std::string& reason) const {
    return "sleep and shutdown are not held off during the update: " + Printable(reason) +
           "; the update goes on";
}

std::string TerminalTexts::HeldBack(int signal) const {
    return SignalName(signal) +
           " held back: blocks are being sent, and cutting them short would leave the unit "
           "with part of an image; zel-update ends once the transfer has ended.";
}

std::string TerminalTexts::VerifySkipped(std::uint32_t address, int signal) const {
    return "Not waiting for " + Address(address) + " to come back: " + SignalName(signal) +
           " came during the transfer. The update is not verified.";
}

std::string TerminalTexts::Interrupted() const {
    return "Interrupted.";
}

std::string TerminalTexts::EndedBy(int signal) const {
    return signal == SIGINT ? Interrupted() : "Ended by " + SignalName(signal) + ".";
}

std::string TerminalTexts::SignalName(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : Format("signal %d", signal);
}

std::string TerminalTexts::NoTerminalForTheQuestion() const {
    return "standard input is not a terminal, so there is no one to ask: add --yes to update "
           "without the question";
}

std::string TerminalTexts::Locked() const {
    return "another copy of the updater (the window or zel-update) is running; try again once it "
           "has ended";
}

std::string TerminalTexts::LockUnavailable(const std::string& problem) const {
    return Printable(platform::InstanceLock::UnavailableText(problem));
}

std::string TerminalTexts::NoNetworkLibrary() const {
    return "the network library (libcurl) could not be set up";
}

namespace {

std::string OutcomeText(const HistoryRecord& attempt) {
    using Outcome = HistoryRecord::Outcome;
    switch (attempt.outcome) {
    case Outcome::Unfinished:
        return attempt.IsRunning() ? "running" : "cut: did not finish";
    case Outcome::Done:
        return "done";
    case Outcome::Refused:
        return Format("refused at block %u, Status = %u", attempt.acceptedBlocks, attempt.status);
    case Outcome::Failed:
        return Format("failed at block %u", attempt.acceptedBlocks) +
               (attempt.errorText.isEmpty() ? "" : ": " + attempt.errorText.toStdString()) +
               Format(", Status = %u", attempt.status);
    case Outcome::Aborted:
        return Format("aborted at block %u", attempt.acceptedBlocks);
    }
    return {};
}

std::string VerifyText(const HistoryRecord& attempt) {
    using Verify = HistoryRecord::Verify;
    const std::string version = attempt.verifyVersion.toStdString();
    switch (attempt.verify) {
    case Verify::NotAsked:
        return {};
    case Verify::Verified:
        return ", verified: " + version;
    case Verify::NotVerified:
        return version.empty() ? ", not verified (no answer)"
                               : ", not verified (answers " + version + ")";
    case Verify::Interrupted:
        return ", check interrupted";
    }
    return {};
}

constexpr const char* kHistoryRow = "%-19s  %-8s  %-15s  %-8s  %-6s  %-6s  %s";

} // namespace

std::string TerminalTexts::HistoryHeader() const {
    return Format(kHistoryRow, "Started", "By", "Unit", "Before", "Blocks", "Took", "Outcome");
}

std::string TerminalTexts::HistoryLine(const HistoryRecord& attempt) const {
    const std::string started = attempt.started.isValid()
                                    ? attempt.started.toLocalTime()
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                          .toStdString()
                                    : "?";
    const bool ended = attempt.outcome != HistoryRecord::Outcome::Unfinished;
    const std::string blocks =
        ended ? Format("%u/%u", attempt.acceptedBlocks, UpdateImage::kBlockCount) : "-";
    std::string took = "-";
    if (attempt.durationMs) {
        const double seconds = static_cast<double>(*attempt.durationMs) / 1000;
        took = seconds < 10 ? Format("%.1f s", seconds) : Format("%.0f s", seconds);
    }
    const std::string before =
        attempt.versionBefore.isEmpty() ? "?" : attempt.versionBefore.toStdString();
    const std::string unit = attempt.address.isEmpty() ? "?" : attempt.address.toStdString();
    return Printable(Format(kHistoryRow, started.c_str(), attempt.frontEnd.toStdString().c_str(),
                            unit.c_str(), before.c_str(), blocks.c_str(), took.c_str(),
                            (OutcomeText(attempt) + VerifyText(attempt)).c_str()));
}

std::string TerminalTexts::HistoryJson(const HistoryRecord& attempt) {
    QJsonObject object = attempt.ToJson();
    object.remove(QStringLiteral("process"));
    if (attempt.outcome == HistoryRecord::Outcome::Unfinished) {
        object.insert(QStringLiteral("outcome"),
                      attempt.IsRunning() ? QStringLiteral("running") : QStringLiteral("cut"));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string TerminalTexts::HistoryEmpty(const std::string& path) const {
    return "No update has been recorded yet (" + Printable(path) + ").";
}

std::string TerminalTexts::HistoryDamaged(const std::string& path, const std::string& what) const {
    return Printable(path) + ": " + what + "; skipped";
}

std::string TerminalTexts::HistoryUnreadable(const std::string& error) const {
    return "cannot read the update history: " + Printable(error);
}

std::string TerminalTexts::Cut(const HistoryRecord& attempt) const {
    return Printable(CutNotice(attempt));
}
