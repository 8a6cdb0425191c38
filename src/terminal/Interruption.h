#pragma once

#include <chrono>
#include <functional>
#include <mutex>

// What Ctrl+C does at each moment of a run. A search, a question or a wait ends at once.
// While blocks are being sent, the unit must not be left with half an image by a stray
// key: the first Ctrl+C only warns, and a second one within kConfirmWindow aborts the
// request in flight. Interrupts arrive on the signal thread; the run asks and waits on its
// own thread.
class Interruption {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kConfirmWindow{3};

    // `warn` runs on the signal thread for a first Ctrl+C during a transfer.
    explicit Interruption(std::function<void()> warn,
                          std::function<Clock::time_point()> now = Clock::now);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;
    Interruption(Interruption&&) = delete;
    Interruption& operator=(Interruption&&) = delete;

    // Signal thread: one Ctrl+C.
    void OnInterrupt();

    // From here until EndTransfer, Ctrl+C is for a transfer; `abort` ends the request in
    // flight and lets no other start, and may be called from the signal thread.
    void BeginTransfer(std::function<void()> abort);
    void EndTransfer();

    // The run is to end now, with status 130.
    bool Requested() const;
    // Sleeps up to `wait`, less once the run is interrupted; Requested() after.
    bool Wait(std::chrono::milliseconds wait) const;
    // A descriptor that turns readable once the run is interrupted, for poll.
    int Handle() const { return m_hWake; }

private:
    void Request();

    std::function<void()> m_warn;
    std::function<Clock::time_point()> m_now;
    int m_hWake = -1; // eventfd

    mutable std::mutex m_mutex;
    bool m_bRequested = false;
    std::function<void()> m_abort; // set during a transfer
    bool m_bWarned = false;
    Clock::time_point m_warnedAt{};
};
