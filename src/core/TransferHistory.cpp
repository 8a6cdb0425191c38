/*
 * Follows one transfer at a time and writes its history as it happens. TransferStarted makes a
 * fresh record and writes its start; TransferEnded and VerifyEnded fill in the same m_record and
 * write their parts under its id. m_started guards those two, so without a start they write
 * nothing, except that a damaged image is recorded whole through NothingSent. The static functions
 * turn write problems and unfinished attempts into text for the user.
 */
#include "core/TransferHistory.h"

#include "core/HistoryNotices.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/AddressText.h"

#include <QUuid>

namespace {

// Success wins over an abort: a transfer that completed is Done even if the user had asked to
// stop.
HistoryRecord::Outcome OutcomeOf(const TransferOutcome& outcome, bool aborted) {
    if (outcome.success) {
        return HistoryRecord::Outcome::Done;
    }
    if (aborted) {
        return HistoryRecord::Outcome::Aborted;
    }
    // The unit said no in words of its own; anything else is the client's failure.
    const bool unitAnswered =
        outcome.result == 0 && outcome.errorText.isEmpty() && outcome.status != 0;
    // With a result of 0 and no error text, status 500 gives Refused; status 0, or the same 500
    // with an error text, gives Failed.
    return unitAnswered ? HistoryRecord::Outcome::Refused : HistoryRecord::Outcome::Failed;
}

} // namespace

TransferHistory::TransferHistory(FrontEnd frontEnd, HistoryFile file, std::uint16_t imageVersion,
                                 UnitSource unit, Warn warn)
    : m_frontEnd(frontEnd), m_file(std::move(file)), m_imageVersion(imageVersion),
      m_unit(std::move(unit)), m_warn(std::move(warn)) {}

void TransferHistory::Write(Part part, const QJsonObject& line) {
    const HistoryProblem problem = m_file.Record(line, part == Part::Start);
    // The flag is never reset here, so only the first failed write warns, whichever part it was;
    // later ones stay silent.
    if (problem.Failed() && !m_warned) {
        m_warned = true;
        if (m_warn) {
            m_warn(part, problem);
        }
    }
}

HistoryRecord TransferHistory::Begin(std::uint32_t address) const {
    HistoryRecord record;
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.frontEnd =
        m_frontEnd == FrontEnd::Window ? QStringLiteral("window") : QStringLiteral("terminal");
    record.address = platform::AddressText(address);
    if (m_unit) {
        // The search result may belong to another unit. Unless its address matches, type and
        // version stay unset and StartPart leaves them out.
        if (const SearchResult unit = m_unit(); unit.address == address) {
            record.unitType = unit.unitType;
            record.versionBefore = CZELUpdaterDoc::FormatVersionText(unit.version);
        }
    }
    record.imageVersion = CZELUpdaterDoc::FormatVersionText(m_imageVersion);
    record.started = QDateTime::currentDateTimeUtc();
    record.writer = ProcessIdentity::Current();
    return record;
}

void TransferHistory::TransferStarted(std::uint32_t address) {
    m_record = Begin(address);
    // The duration is measured on the steady clock, so a change of the system time cannot distort
    // it. It may therefore differ from the gap between the started and ended times.
    m_startedAt = std::chrono::steady_clock::now();
    m_started = true;
    Write(Part::Start, m_record.StartPart());
}

void TransferHistory::NothingSent(std::uint32_t address, HistoryRecord::Outcome outcome,
                                  const QString& reason) {
    m_record = Begin(address);
    m_record.ended = m_record.started;
    m_record.outcome = outcome;
    m_record.errorText = reason;
    m_record.durationMs = 0;
    // Nothing of it may be taken for a transfer that runs: no end or check follows.
    m_started = false;
    // Start and end go out as one line, since no later part will complete this attempt.
    Write(Part::Start, m_record.ToJson());
}

void TransferHistory::TransferEnded(std::uint32_t address, const TransferOutcome& outcome) {
    // Tested before m_started, because a damaged image is recorded even when no start was written.
    if (outcome.imageDamaged) {
        NothingSent(address, HistoryRecord::Outcome::ImageDamaged, outcome.errorText);
        return;
    }
    if (!m_started) {
        return;
    }
    m_record.ended = QDateTime::currentDateTimeUtc();
    // Without an abort callback the transfer counts as not aborted.
    m_record.outcome = OutcomeOf(outcome, m_aborted && m_aborted());
    m_record.acceptedBlocks = outcome.acceptedBlocks;
    m_record.status = outcome.status;
    m_record.errorText = outcome.errorText;
    m_record.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - m_startedAt)
                              .count();
    // m_started stays set, so that a check afterwards can still add its part to this attempt.
    Write(Part::End, m_record.EndPart());
}

void TransferHistory::VerifyEnded(HistoryRecord::Verify verify, std::optional<std::uint16_t> heard,
                                  const QString& note) {
    if (!m_started) {
        return;
    }
    m_record.verify = verify;
    // When nothing was heard the version is empty, and VerifyPart omits it.
    m_record.verifyVersion = heard ? CZELUpdaterDoc::FormatVersionText(*heard) : QString();
    m_record.verifyNote = note;
    Write(Part::Check, m_record.VerifyPart());
}

QString TransferHistory::NotKeptNotice(Part part, const HistoryProblem& problem,
                                       const platform::TerminalText& text) {
    using platform::Text;
    const Text which = part == Part::Start ? Text::HistoryNotKept
                       : part == Part::End ? Text::HistoryEndNotKept
                                           : Text::HistoryCheckNotKept;
    return text.Tr(which).arg(HistoryProblemText(problem, text));
}

std::vector<QString> TransferHistory::UnfinishedNotices(const HistoryFile& file,
                                                        const platform::TerminalText& text) {
    std::vector<QString> notices;
    for (const HistoryRecord& attempt : file.Read().UnfinishedAttempts()) {
        notices.push_back(UnfinishedNotice(attempt, text));
    }
    return notices;
}
