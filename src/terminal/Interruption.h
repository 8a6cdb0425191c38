#pragma once

#include "platform/Clock.h"
#include "platform/TransferSignals.h"

#include <chrono>
#include <functional>
#include <mutex>

#include <QtGlobal>

// What a signal does at each moment of a run. Outside a transfer (a search, the question,
// the --verify wait) every one ends the run at once. While blocks are being sent, the unit
// must not be left with half an image: SIGHUP, SIGTERM, SIGQUIT and SIGPIPE are held back
// until the transfer has ended, and Ctrl+C only warns at first; a second Ctrl+C within
// kConfirmWindow, the user's deliberate abort, ends the request in flight. Signals arrive
// on the signal thread; the run asks and waits on its own thread.
class Interruption {
public:
    using Clock = platform::Clock;
    static constexpr std::chrono::seconds kConfirmWindow{3};

    // `warn` runs on the signal thread for a first Ctrl+C during a transfer, `heldBack` for
    // the first other signal held back during one.
    explicit Interruption(std::function<void()> warn, platform::ClockReader now = Clock::now,
                          std::function<void(int)> heldBack = {});
    ~Interruption() = default;
    Q_DISABLE_COPY_MOVE(Interruption)

    // Signal thread, or any: a signal came; SIGINT is Ctrl+C.
    void OnSignal(int signal);

    // From here until EndTransfer, signals are for a transfer; `abort` ends the request in
    // flight and lets no other start, and may be called from the signal thread. False,
    // and `abort` is dropped, when the run is to end already: nothing may be sent.
    bool BeginTransfer(std::function<void()> abort);
    // A signal held back during the transfer now ends the run.
    void EndTransfer();

    // The run is to end now.
    bool Requested() const;
    // The signal that ends it, 0 while none does.
    int Signal() const;
    // 128 + that signal's number.
    int ExitStatus() const;
    // A second Ctrl+C aborted the transfer.
    bool Aborted() const;
    // Sleeps up to `wait`, less once the run is to end; Requested() after.
    bool Wait(std::chrono::milliseconds wait) const;
    // A descriptor that turns readable once the run is to end, for poll.
    int Handle() const { return m_signals.Handle(); }

private:
    std::function<void()> m_warn;
    platform::ClockReader m_now;
    std::function<void(int)> m_heldBack;
    platform::TransferSignals m_signals;

    // Taken before the signals' own lock, where both are.
    mutable std::mutex m_mutex;
    std::function<void()> m_abort; // set during a transfer
    bool m_warned = false;
    bool m_aborted = false;
    Clock::time_point m_warnedAt;
};
