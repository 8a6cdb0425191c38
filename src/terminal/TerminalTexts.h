#pragma once

#include "discovery/SearchResult.h"
#include "image/TransferOutcome.h"
#include "platform/Texts.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Every text zel-update shows, in one place. The outcome texts are the product's own
// (platform::Tr: Japanese, or the English catalog's); the rest is the terminal's. A terminal whose
// locale is not UTF-8 gets English and plain ASCII throughout, so that nothing turns into mojibake.
class TerminalTexts {
public:
    // Whether the locale, once set from the environment, writes UTF-8.
    static bool LocaleIsUtf8();

    explicit TerminalTexts(bool utf8) : m_bUtf8(utf8) {}
    bool Utf8() const { return m_bUtf8; }

    // "Ver.1.30".
    static std::string Version(std::uint16_t version);
    static std::string Address(std::uint32_t address);

    // probe
    std::string Listening() const;
    std::string UnitLine(const SearchResult& unit) const;
    static std::string UnitJson(const SearchResult& unit);
    // No unit answered: the product's words, the firewall hint and the way round it.
    std::string NotFound() const;

    // send
    std::string Searching() const;
    std::string FoundUnit(const SearchResult& unit, std::uint16_t imageVersion) const;
    std::string Question() const;
    std::string NotUpdated() const;
    std::string UpdateRunning() const;
    std::string ProgressBar(std::uint32_t accepted, std::uint32_t total,
                            std::optional<double> bytesPerSecond) const;
    std::string ProgressLine(std::uint32_t accepted, std::uint32_t total) const;
    std::string Done() const;
    std::string Failed(const TransferOutcome& outcome) const;
    std::string TransferInterrupted(std::uint32_t acceptedBlocks) const;
    std::string VerifyWaiting(std::uint32_t address, std::uint16_t version,
                              std::chrono::milliseconds limit) const;
    std::string Verified(std::uint32_t address, std::uint16_t version) const;
    std::string NotVerified(std::uint32_t address, std::uint16_t version,
                            std::chrono::milliseconds limit,
                            std::optional<std::uint16_t> heard) const;

    // No lock against sleep and shutdown could be had, for `reason`.
    std::string NoSleepLock(const std::string& reason) const;
    // A signal other than Ctrl+C, held back while blocks are being sent.
    std::string HeldBack(int signal) const;
    // The transfer is done, but a signal held back during it ends the run before --verify.
    std::string VerifySkipped(std::uint32_t address, int signal) const;

    // Either command.
    std::string Interrupted() const;
    // The run ended at once on `signal`: Interrupted() for Ctrl+C.
    std::string EndedBy(int signal) const;
    // "SIGTERM".
    static std::string SignalName(int signal);
    std::string NoTerminalForTheQuestion() const;
    std::string Locked() const;
    std::string NoNetworkLibrary() const;

private:
    // A product text in the user's language, or `english` where it would not show.
    std::string Product(platform::Text id, const char* english) const;
    // Text from outside (an error text): kept, or cut to ASCII for a non-UTF-8 terminal.
    std::string Printable(const std::string& text) const;

    bool m_bUtf8;
};
