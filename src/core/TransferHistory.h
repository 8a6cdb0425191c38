#pragma once

#include "core/HistoryFile.h"
#include "core/HistoryRecord.h"
#include "discovery/SearchResult.h"
#include "image/TransferObserver.h"
#include "platform/TerminalText.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Keeps the update history of one front end: a record of each transfer, begun before the
// first block goes out and ended once the last answer was judged, both on disk before
// the transfer goes on. A history that cannot be written costs one line on standard error
// and nothing else: the update goes on. When the start was written but a later part could
// not be (a disk that filled meanwhile), that line says so at the end, as the history may
// then tell of an update that did not finish.
class TransferHistory final : public TransferObserver {
public:
    enum class FrontEnd { Window, Terminal };
    // The unit the search found; its address is 0, or another one, when unknown.
    using UnitSource = std::function<SearchResult()>;
    // Which part could not be written.
    enum class Part { Start, End, Check };
    // Told once, with why, when the history cannot be written; each front end words it
    // (NotKeptNotice).
    using Warn = std::function<void(Part part, const HistoryProblem& problem)>;

    TransferHistory(FrontEnd frontEnd, HistoryFile file, std::uint16_t imageVersion,
                    UnitSource unit, Warn warn);

    // Whether a transfer that failed was the user's deliberate abort (zel-update).
    void SetAbortedTest(std::function<bool()> aborted) { m_aborted = std::move(aborted); }

    void TransferStarted(std::uint32_t address) override;
    // A transfer that could not begin (a damaged image) goes to NothingSent.
    void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) override;
    // An attempt that ended before its first block, `outcome` saying why (the user said
    // no, a damaged image): one whole record, start and end at once, with no block
    // accepted. It is not cut, and settles no earlier cut of the unit, which was sent
    // nothing.
    void NothingSent(std::uint32_t address, HistoryRecord::Outcome outcome, const QString& reason);
    // After a transfer: how the check that the unit came back went.
    void VerifyEnded(HistoryRecord::Verify verify, std::optional<std::uint16_t> heard,
                     const QString& note);

    // Either front end's line on standard error for a history it cannot write, in the
    // language of `text`.
    static QString NotKeptNotice(Part part, const HistoryProblem& problem,
                                 const platform::TerminalText& text);
    // The notices for the updates not known to have finished, one per unit, oldest first.
    static std::vector<QString> UnfinishedNotices(const HistoryFile& file,
                                                  const platform::TerminalText& text);

    const HistoryRecord& Record() const { return m_record; }

private:
    // A new record of an attempt on `address` that begins now, with what is known of it.
    HistoryRecord Begin(std::uint32_t address) const;
    void Write(Part part, const QJsonObject& line);

    FrontEnd m_frontEnd;
    HistoryFile m_file;
    std::uint16_t m_imageVersion;
    UnitSource m_unit;
    Warn m_warn;
    std::function<bool()> m_aborted;
    HistoryRecord m_record;
    std::chrono::steady_clock::time_point m_startedAt;
    bool m_started = false;
    bool m_warned = false;
};
