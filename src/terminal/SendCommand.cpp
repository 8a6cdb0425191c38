/*
 * Carries one update from the search for a unit to the exit status. Control runs from Find through
 * Approve to Send, which goes on to Verify when that was asked for; a step either lets the next
 * one start or returns the status that ends the run. Find fills m_unit, and the later steps and
 * the history callback read it, so nothing may use it earlier. The search, the questions and the
 * check consult one shared Interruption, while during the transfer a scope object connects it to
 * the HTTP client so that a signal can abort the request.
 */
#include "terminal/SendCommand.h"

#include "discovery/DiscoveryDatagram.h"
#include "discovery/NotFoundCause.h"
#include "discovery/SystemAddressList.h"
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/TransferObserver.h"
#include "image/UpdateImage.h"
#include "image/VersionChange.h"
#include "platform/systembus/SleepInhibitor.h"
#include "terminal/Console.h"
#include "terminal/ExitCode.h"
#include "terminal/Interruption.h"
#include "terminal/ProgressPrinter.h"
#include "terminal/TerminalCommand.h"
#include "terminal/TerminalTexts.h"
#include "terminal/UnitSearch.h"
#include "terminal/UpdateVerifier.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <poll.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <QtGlobal>

namespace {

// Bounds what ReadAnswer gathers from an input that never sends a line end.
constexpr std::size_t kLongestAnswer = 64;

// Signals belong to the transfer while this lives, unless one came before it could begin;
// the client goes only after it.
class TransferScope {
public:
    // The callback keeps a reference to the client, so the client must be declared before this
    // object and outlive it. When BeginTransfer answers false, Begun tells the caller to send
    // nothing.
    TransferScope(Interruption& interruption, CHttp& http)
        : m_interruption(interruption),
          m_begun(m_interruption.BeginTransfer([&http] { http.Abort(); })) {}
    // EndTransfer pairs only with a BeginTransfer that answered true; a scope that never began has
    // nothing to give back.
    ~TransferScope() {
        if (m_begun) {
            m_interruption.EndTransfer();
        }
    }
    Q_DISABLE_COPY_MOVE(TransferScope)

    bool Begun() const { return m_begun; }

private:
    // Declared before m_begun because members are initialized in declaration order and the
    // initializer of m_begun calls through this reference.
    Interruption& m_interruption;
    bool m_begun;
};

// Neither sleep nor shutdown while blocks are being sent, where logind can hold them off.
class SleepLock final : public TransferObserver {
public:
    // A lock that cannot be had is reported on the console and does not stop the transfer. The
    // callback holds references to the console and the texts, so both must outlive this object.
    SleepLock(CZELUpdaterDoc& doc, Console& console, const TerminalTexts& texts)
        : m_doc(doc), m_inhibitor([&console, &texts](const platform::SleepLockFailure& failure) {
              console.Err(texts.NoSleepLock(failure));
          }) {
        m_doc.AddTransferObserver(this);
    }
    // The document outlives this object, so it must drop the pointer before the inhibitor is
    // destroyed; a destructor's body runs ahead of its members' destruction.
    ~SleepLock() { m_doc.RemoveTransferObserver(this); }
    Q_DISABLE_COPY_MOVE(SleepLock)

    void TransferStarted(std::uint32_t address) override {
        // Taken when the transfer starts and not in the constructor, so a run that Send ends
        // before the first block leaves the lock untaken.
        m_inhibitor.Hold(platform::SleepInhibitor::Reason(address));
    }
    void TransferEnded(std::uint32_t /*address*/, const TransferOutcome& /*outcome*/) override {
        m_inhibitor.Release();
    }

private:
    CZELUpdaterDoc& m_doc;
    platform::SleepInhibitor m_inhibitor;
};

// Removes whitespace inside the text as well as at its ends: " yes " gives "yes", and "1 2" gives
// "12".
std::string Trimmed(std::string answer) {
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::erase_if(answer, [](unsigned char c) { return std::isspace(c) != 0; });
    return answer;
}

// Ignores case, so "Y" and "Yes " count. Anything else, an empty line included, is a no.
bool IsYes(const std::string& text) {
    std::string answer = Trimmed(text);
    std::ranges::transform(answer, answer.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return answer == "y" || answer == "yes";
}

// The number typed, when it is one of 1 to `count`.
std::optional<std::size_t> ChoiceNumber(const std::string& text, std::size_t count) {
    const std::string answer = Trimmed(text);
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
    // The whole answer must be the number. With 3 units, "2" passes; "2x" stops before the end,
    // "-1" and an empty text are errors for an unsigned number, an overflowing one sets the error
    // too, and "0" and "4" are out of range.
    if (error != std::errc() || end != answer.data() + answer.size() || number < 1 ||
        number > count) {
        return std::nullopt;
    }
    return number;
}

} // namespace

// The history asks for the unit through a callback because m_unit is still empty here and is
// filled only by Find. The callbacks capture this, and m_history is declared last in the class, so
// the members they use are built before it and destroyed after it.
SendCommand::SendCommand(const TerminalCommand& command, Console& console,
                         const TerminalTexts& texts, Interruption& interruption, int input,
                         HistoryFile history)
    : m_command(command), m_console(console), m_texts(texts), m_interruption(interruption),
      m_inputFd(input),
      m_history(
          TransferHistory::FrontEnd::Terminal, std::move(history),
          UpdateImage::ReadVersion(UpdateImage::Embedded().data()), [this] { return m_unit; },
          [this](TransferHistory::Part part, const HistoryProblem& problem) {
              m_console.Err(m_texts.HistoryNotKept(part, problem));
          }) {
    // Only a transfer that the user cut short with the second Ctrl+C fails while this holds.
    m_history.SetAbortedTest([this] { return m_interruption.Aborted(); });
}

// Returns the status of the first step that ends the run. The document lives on this stack frame,
// so whatever registers with it has to be gone before the return.
int SendCommand::Run() {
    CZELUpdaterDoc doc;
    bool chosen = false;
    if (const int status = Find(m_unit, chosen); status != kExitDone) {
        return status;
    }
    m_console.Message(m_texts.FoundUnit(m_unit, doc.GetVersion()));
    if (const std::optional<int> refused = Approve(doc.GetVersion(), chosen)) {
        return *refused;
    }
    // Attached only after approval, so a search without result or a refused update does not reach
    // the history as a transfer.
    doc.AddTransferObserver(&m_history);
    const int status = Send(doc, m_unit.address);
    doc.RemoveTransferObserver(&m_history);
    return status;
}

// An empty result means go ahead; a value is the exit status. Any change that is neither a
// reinstall nor a downgrade counts as an ordinary update. For example, with --yes and a unit that
// already runs the image's version, the run ends with kExitUsage unless --allow-reinstall was
// given; without --yes the same unit leads to a question.
std::optional<int> SendCommand::Approve(std::uint16_t imageVersion, bool chosen) {
    const VersionChange change = ChangeOf(m_unit.version, imageVersion);
    const bool same = change == VersionChange::Reinstall;
    const bool older = change == VersionChange::Downgrade;
    if (same) {
        m_console.Message(m_texts.AlreadyRuns(m_unit));
    } else if (older) {
        m_console.Message(m_texts.WouldInstallOlder(m_unit, imageVersion));
    }
    if (m_command.yes) {
        // Nothing is sent on a script's word alone that the user would have been asked.
        if (same && !m_command.allowReinstall) {
            m_console.Err(m_texts.ReinstallRefused());
            return kExitUsage;
        }
        if (older && !m_command.allowOlder) {
            m_console.Err(m_texts.OlderRefused());
            return kExitUsage;
        }
        return std::nullopt;
    }
    // The user who chose the unit has said to update it; a reinstall or an older version is
    // still asked about.
    if (chosen && !same && !older) {
        return std::nullopt;
    }
    const std::string question = same    ? m_texts.ReinstallQuestion(imageVersion)
                                 : older ? m_texts.OlderQuestion(imageVersion)
                                         : m_texts.Question();
    m_console.Prompt(question);
    // No answer at all, from a signal or the end of the input, is handled like a no; NotUpdated
    // then tells the cases apart.
    if (const std::optional<std::string> answer = ReadAnswer(); answer && IsYes(*answer)) {
        return std::nullopt;
    }
    return NotUpdated();
}

int SendCommand::NotUpdated() {
    // Tested first because ReadAnswer returns nothing both on a signal and at the end of the
    // input, and the two need different statuses.
    if (m_interruption.Requested()) {
        m_console.Note(m_texts.EndedBy(m_interruption.Signal()));
        return m_interruption.ExitStatus();
    }
    m_console.Message(m_texts.NotUpdated());
    return kExitFailed;
}

// Writes `unit` only when it returns kExitDone. `chosen` is set just where several units answered,
// and Approve uses it to skip the plain question.
int SendCommand::Find(SearchResult& unit, bool& chosen) {
    // The finder and its port are given back before the transfer.
    UnitSearch search(m_interruption);
    const std::vector<InterfaceAddress> targets = SearchTargets(m_command.addresses);
    // A lambda, so that the diagnosis uses the state at the moment of the call: the port error
    // before the search, and the traffic seen during the passes after it.
    const auto cause = [&] {
        return NotFoundCause::Diagnose(search.PortError(), static_cast<int>(targets.size()),
                                       ReadSystemAddressRowsOrEmpty(), search.Traffic());
    };
    // With the port held elsewhere no answer can come: said at once, not after the passes.
    if (search.PortError() != 0) {
        // Another kind of port error does not end the run here; the search still goes ahead.
        if (const NotFoundCause held = cause(); held.kind == NotFoundCause::Kind::PortInUse) {
            m_console.Err(m_texts.PortInUse(held));
            return kExitPortInUse;
        }
    }
    // Stays empty without --timeout. Otherwise it is one point in time for the whole search, not a
    // limit per pass.
    std::optional<UnitSearch::Clock::time_point> deadline;
    if (m_command.timeout) {
        deadline = UnitSearch::Clock::now() + *m_command.timeout;
    }
    m_console.Note(m_texts.Searching());
    switch (search.Run(DiscoveryDatagram::kAcceptBaseUnit, 0, targets, deadline)) {
    case UnitSearch::End::Interrupted:
        m_console.Note(m_texts.EndedBy(m_interruption.Signal()));
        return m_interruption.ExitStatus();
    case UnitSearch::End::NotFound:
        m_console.Err(m_texts.NotFound(cause(), m_command.addresses));
        return kExitNotFound;
    case UnitSearch::End::Found:
        break;
    }
    const std::vector<SearchResult> units = search.Units();
    if (units.size() < 2) {
        unit = search.Result();
        return kExitDone;
    }
    // Set before the choice is made; if the user then picks none, Run returns on the status and
    // does not read it.
    chosen = true;
    return Choose(units, unit);
}

// Several base units answered: never one of them on a script's word alone.
int SendCommand::Choose(const std::vector<SearchResult>& units, SearchResult& unit) {
    const std::vector<SystemAddressRow> links = ReadSystemAddressRowsOrEmpty();
    const auto line = [&](std::optional<std::size_t> number, const SearchResult& u) {
        return m_texts.ChoiceLine(number, u, LinkNameFor(u.address, links));
    };
    // The list goes into one error text without numbers, since there is no prompt at which a
    // number could be typed.
    if (m_command.yes) {
        std::string text = m_texts.SeveralUnitsRefused(units.size());
        for (const SearchResult& u : units) {
            text += '\n' + line(std::nullopt, u);
        }
        m_console.Err(text);
        return kExitSeveralUnits;
    }
    m_console.Message(m_texts.SeveralUnits(units.size()));
    for (std::size_t i = 0; i < units.size(); ++i) {
        m_console.Out(line(i + 1, units[i]));
    }
    // Ends on a valid number, an empty line or no answer; any other text brings a message and the
    // question again. Numbers are shown from 1, so "2" takes units[1].
    for (;;) {
        m_console.Prompt(m_texts.WhichUnit(units.size()));
        const std::optional<std::string> answer = ReadAnswer();
        if (!answer || Trimmed(*answer).empty()) {
            return NotUpdated();
        }
        const std::optional<std::size_t> number = ChoiceNumber(*answer, units.size());
        if (number) {
            unit = units[*number - 1];
            return kExitDone;
        }
        m_console.Message(m_texts.NotAChoice(units.size()));
    }
}

// Waits on the input and the interruption handle together, so a signal wakes the prompt at once.
// It reads single bytes so that nothing after the line end is consumed and a following question
// finds its own line.
std::optional<std::string> SendCommand::ReadAnswer() {
    std::string answer;
    for (;;) {
        // Built anew in each round with revents at 0. After a poll cut short by EINTR the input
        // therefore looks not ready, and the loop polls again unless a signal was requested.
        pollfd fds[2] = {{m_inputFd, POLLIN, 0}, {m_interruption.Handle(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        // Comes before the input test, so a signal wins over an answer that is ready at the same
        // time.
        if (m_interruption.Requested()) {
            m_console.Out("");
            return std::nullopt;
        }
        // Hang-up and error count as ready too: the read below then reports the end or the
        // failure, where skipping them would make the loop spin.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char c = 0;
        const ssize_t n = ::read(m_inputFd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Text typed without a line end before the input closes is dropped, so "y" followed by end
        // of input approves nothing.
        if (n <= 0) {
            m_console.Out(""); // end of input: no answer
            return std::nullopt;
        }
        // The size is tested before the character is added, so at most 65 characters are kept and
        // the next one ends the reading.
        if (c == '\n' || answer.size() > kLongestAnswer) {
            break;
        }
        answer += c;
    }
    return answer;
}

// The inner block fixes the order of cleanup: the locals go in reverse, first the signal scope,
// then the sleep lock, the printer and last the client. The outcome is reported only after that,
// when the progress printer is gone.
int SendCommand::Send(CZELUpdaterDoc& doc, std::uint32_t address) {
    TransferOutcome outcome;
    {
        CHttp http;
        ProgressPrinter printer(doc, m_console, m_texts);
        const SleepLock sleepLock(doc, m_console, m_texts);
        const TransferScope scope(m_interruption, http);
        // A Ctrl+C or another signal since the search, before the first block: nothing goes.
        if (!scope.Begun()) {
            m_console.Note(m_texts.EndedBy(m_interruption.Signal()));
            return m_interruption.ExitStatus();
        }
        doc.SetProgressView(&printer);
        outcome = doc.TransferBlocks(address, http);
        // The document outlives the printer and must not keep a pointer to it.
        doc.SetProgressView(nullptr);
    }
    if (outcome.imageDamaged) {
        m_console.Err(m_texts.ImageDamaged());
        return kExitImageDamaged;
    }
    // Must come before the general failure, or a transfer cut short by the user would be reported
    // as an ordinary one. A transfer that succeeded in spite of an abort still counts as done.
    if (!outcome.success && m_interruption.Aborted()) {
        m_console.Err(m_texts.TransferInterrupted(outcome.acceptedBlocks));
        return kExitInterrupted;
    }
    // A signal held back during the transfer lets the run end with the outcome's status.
    if (!outcome.success) {
        m_console.Err(m_texts.Failed(outcome));
        return kExitFailed;
    }
    m_console.Message(m_texts.Done());
    if (!m_command.verify) {
        return kExitDone;
    }
    // The wait is no transfer: a signal held back during the transfer ends the run before
    // it, and the status must not claim a verified update.
    if (m_interruption.Requested()) {
        m_console.Err(m_texts.VerifySkipped(address, m_interruption.Signal()));
        return m_interruption.ExitStatus();
    }
    return Verify(address, doc.GetVersion());
}

// Needs m_command.verify to be set, which Send has checked. m_unit.version is the version before
// the update, against which the verifier can judge an answer.
int SendCommand::Verify(std::uint32_t address, std::uint16_t imageVersion) {
    UpdateVerifier verifier(m_interruption);
    m_console.Note(m_texts.VerifyWaiting(address, imageVersion, *m_command.verify));
    switch (verifier.Run(address, imageVersion, m_unit.version, *m_command.verify)) {
    case UpdateVerifier::End::Verified:
        m_history.VerifyEnded(HistoryRecord::Verify::Verified, verifier.Heard(), {});
        m_console.Message(m_texts.Verified(address, verifier.Heard().value_or(imageVersion)));
        return kExitDone;
    case UpdateVerifier::End::Interrupted:
        m_history.VerifyEnded(HistoryRecord::Verify::Interrupted, verifier.Heard(), {});
        m_console.Note(m_texts.EndedBy(m_interruption.Signal()));
        return m_interruption.ExitStatus();
    case UpdateVerifier::End::PortInUse: {
        // As probe says it, with its status: the check could not listen at all.
        const NotFoundCause cause =
            NotFoundCause::Diagnose(EADDRINUSE, 1, ReadSystemAddressRowsOrEmpty());
        const std::string held = m_texts.PortInUse(cause);
        m_history.VerifyEnded(HistoryRecord::Verify::NotVerified, std::nullopt,
                              QString::fromStdString(held));
        m_console.Err(held);
        // The transfer itself had succeeded by now, so a second line follows about the unit left
        // unchecked.
        m_console.Err(m_texts.VerifyPortInUse(address));
        return kExitPortInUse;
    }
    case UpdateVerifier::End::NotVerified:
        break;
    }
    // The unit was heard but never fell silent, so no restart was seen. On a reinstall the old and
    // new versions are equal, and an answer alone proves nothing. If nothing was heard, the
    // history gets no such reason.
    const bool noProof = verifier.Heard() && !verifier.WentSilent();
    m_history.VerifyEnded(
        HistoryRecord::Verify::NotVerified, verifier.Heard(),
        QString::fromStdString(noProof ? m_texts.NeverRestarted() : std::string()));
    m_console.Err(m_texts.NotVerified(address, imageVersion, *m_command.verify, verifier.Heard(),
                                      verifier.WentSilent()));
    return kExitNotVerified;
}
