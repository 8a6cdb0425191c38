#pragma once

#include "core/HistoryContents.h"
#include "core/HistoryProblem.h"
#include "core/HistoryRecord.h"
#include "core/TransferHistory.h"
#include "discovery/NotFoundCause.h"
#include "discovery/SearchResult.h"
#include "image/TransferOutcome.h"
#include "platform/InstanceLock.h"
#include "platform/TerminalText.h"
#include "platform/systembus/SleepInhibitor.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

// Every text zel-update shows, in one place. They are written in Japanese, as the window's
// are, and come out in the language of the catalogs installed (their context here is
// "TerminalTexts"); the outcome texts, the likely causes and the notes both programs write
// are the window's own. A terminal whose locale is not UTF-8 gets English and plain ASCII
// throughout, so that nothing turns into mojibake: main installs the English catalog there
// (platform::TerminalLanguages), and each text is cut to ASCII.
class TerminalTexts {
public:
    explicit TerminalTexts(bool utf8) : m_text(utf8) {}
    bool Utf8() const { return m_text.Utf8(); }

    // "Ver.1.30".
    static std::string Version(std::uint16_t version);

    // A text from elsewhere (the help, an error text): kept on a UTF-8 terminal, else cut
    // to ASCII, "→" to "->" and "…" to "...", any other character to '?'.
    std::string Printable(const QString& text) const;
    std::string Printable(const std::string& text) const;

    // What is wrong with the command line, and where to read how it goes.
    std::string UsageError(const QString& error) const;

    // probe; with --timeout it lasts that long.
    std::string Listening(std::optional<std::chrono::milliseconds> timeout) const;
    // `link` is the interface the unit answered on, when known.
    std::string UnitLine(const SearchResult& unit, const std::optional<std::string>& link) const;
    static std::string UnitJson(const SearchResult& unit, const std::optional<std::string>& link);
    // No unit answered: the product's words, then the likely cause. Behind a firewall the
    // way round it is --address; when addresses were named, they are what to check.
    std::string NotFound(const NotFoundCause& cause,
                         const std::vector<std::uint32_t>& addresses) const;
    // Another program holds the finder's port: who, where /proc tells.
    std::string PortInUse(const NotFoundCause& cause) const;

    // send
    std::string Searching() const;
    std::string FoundUnit(const SearchResult& unit, std::uint16_t imageVersion) const;
    std::string Question() const;
    // The unit already runs the image's version, or a newer one.
    std::string AlreadyRuns(const SearchResult& unit) const;
    std::string WouldInstallOlder(const SearchResult& unit, std::uint16_t imageVersion) const;
    std::string ReinstallQuestion(std::uint16_t imageVersion) const;
    std::string OlderQuestion(std::uint16_t imageVersion) const;
    // --yes alone does not stand for the answer to these.
    std::string ReinstallRefused() const;
    std::string OlderRefused() const;
    std::string NotUpdated() const;
    // Several base units answered the search: the header of their list, one line for each
    // (numbered from 1 when `number` is given), the question which one, and what to type
    // when the answer was none of the numbers. With --yes, nothing is sent: choose with
    // --address.
    std::string SeveralUnits(std::size_t count) const;
    std::string ChoiceLine(std::optional<std::size_t> number, const SearchResult& unit,
                           const std::optional<std::string>& link) const;
    std::string WhichUnit(std::size_t count) const;
    std::string NotAChoice(std::size_t count) const;
    std::string SeveralUnitsRefused(std::size_t count) const;
    std::string UpdateRunning() const;
    // The status line of a transfer. Given the terminal's width in `columns`, it fits on
    // one row of it: where it would not, the bar narrows, then the rate, the KiB and last
    // the bar go.
    std::string ProgressBar(std::uint32_t accepted, std::uint32_t total,
                            std::optional<double> bytesPerSecond, int columns = 0) const;
    std::string ProgressLine(std::uint32_t accepted, std::uint32_t total) const;
    std::string Done() const;
    std::string Failed(const TransferOutcome& outcome) const;
    std::string TransferInterrupted(std::uint32_t acceptedBlocks) const;
    // The payload built in is not the one the build hashed: nothing was sent.
    std::string ImageDamaged() const;
    std::string VerifyWaiting(std::uint32_t address, std::uint16_t version,
                              std::chrono::milliseconds limit) const;
    std::string Verified(std::uint32_t address, std::uint16_t version) const;
    // `restarted`: the unit stopped answering at some point of the wait.
    std::string NotVerified(std::uint32_t address, std::uint16_t version,
                            std::chrono::milliseconds limit, std::optional<std::uint16_t> heard,
                            bool restarted) const;
    // After PortInUse: the update went out, but could not be checked.
    std::string VerifyPortInUse(std::uint32_t address) const;
    // Why an answer from a unit that never went silent proves nothing.
    std::string NeverRestarted() const;

    // history. Given the terminal's width in `columns`, the header and each attempt fit
    // within it, over several rows where one is too narrow.
    std::string HistoryHeader(int columns = 0) const;
    std::string HistoryLine(const HistoryRecord& attempt, int columns = 0) const;
    static std::string HistoryJson(const HistoryRecord& attempt);
    std::string HistoryEmpty(const std::string& path) const;
    std::string HistoryDamaged(const std::string& path, const HistoryDamage& damage) const;
    // Damaged lines beyond those named.
    std::string HistoryMoreDamaged(const std::string& path, std::size_t count) const;
    // Attempts of a file far beyond its usual size that are not listed.
    std::string HistoryOlderAttempts(const std::string& path, std::size_t count) const;
    std::string HistoryUnreadable(const HistoryProblem& problem) const;
    // An update not known to have finished, as either front end says at its start.
    std::string Unfinished(const HistoryRecord& attempt) const;
    // A part of the history could not be written; the update goes on.
    std::string HistoryNotKept(TransferHistory::Part part, const HistoryProblem& problem) const;

    // No lock against sleep and shutdown could be had, for `failure`'s reason.
    std::string NoSleepLock(const platform::SleepLockFailure& failure) const;
    // A signal other than Ctrl+C, held back while blocks are being sent.
    std::string HeldBack(int signal) const;
    // The transfer is done, but a signal held back during it ends the run before --verify.
    std::string VerifySkipped(std::uint32_t address, int signal) const;

    // Either command.
    std::string Interrupted() const;
    // The run ended at once on `signal`: Interrupted() for Ctrl+C.
    std::string EndedBy(int signal) const;
    std::string NoTerminalForTheQuestion() const;
    // Another copy holds the single-instance lock: its user and process id where the
    // kernel tells.
    std::string Locked(const std::optional<platform::InstanceLock::Holder>& holder) const;
    // No single-instance lock could be had, for `problem`.
    std::string LockUnavailable(const platform::InstanceLock::Problem& problem) const;
    std::string NoNetworkLibrary() const;

private:
    platform::TerminalText m_text;
};
