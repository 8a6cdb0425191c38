#include "terminal/TerminalTexts.h"

#include "discovery/DiscoveryDatagram.h"
#include "discovery/FirewallHint.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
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

std::string TerminalTexts::Listening() const {
    return std::string("Probing for units (about 6 s per network interface or address)") +
           (m_bUtf8 ? "…" : "...");
}

std::string TerminalTexts::UnitLine(const SearchResult& unit) const {
    return Format("%-15s  %-10s  %s", Address(unit.address).c_str(),
                  IsBaseUnit(unit) ? "base unit" : "child unit", Version(unit.version).c_str());
}

std::string TerminalTexts::UnitJson(const SearchResult& unit) {
    const QJsonObject object{
        {QStringLiteral("address"), QString::fromStdString(Address(unit.address))},
        {QStringLiteral("kind"),
         IsBaseUnit(unit) ? QStringLiteral("base") : QStringLiteral("child")},
        {QStringLiteral("unit_type"), unit.unitType},
        {QStringLiteral("version"), QString::fromStdString(Version(unit.version))},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string TerminalTexts::NotFound() const {
    return Product(Text::BaseUnitNotFoundCaption, "The base unit was not found.") + "\n" +
           FirewallHint() +
           "\nIf you know the unit's address, name it with --address IP: a probe sent straight "
           "to it gets through such a firewall.";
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
                                       std::optional<std::uint16_t> heard) const {
    return Address(address) + " did not come back with " + Version(version) + " or later within " +
           Seconds(limit) +
           (heard ? "; it answers with " + Version(*heard) : std::string("; it did not answer"));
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

std::string TerminalTexts::NoNetworkLibrary() const {
    return "the network library (libcurl) could not be set up";
}
