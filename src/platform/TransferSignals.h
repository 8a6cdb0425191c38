#pragma once

#include "platform/UniqueFd.h"

#include <chrono>
#include <functional>
#include <mutex>

#include <QtGlobal>

namespace platform {

// Signals that ask the program to end (a closed terminal, a logout, kill): at once outside
// a block transfer, but never in the middle of one, where the unit would be left with part
// of an image. One that comes during a transfer is held back and takes effect when the
// transfer has ended. The signal thread records each signal here itself, under a lock, so
// nothing depends on what the program's own thread is doing at that moment, and a signal
// that comes just before a transfer keeps it from starting.
class TransferSignals {
public:
    enum class Effect {
        EndNow,   // the program is to end at once
        HeldBack, // a transfer runs: the program ends once it has ended
        Ignored,  // the program is ending already, or a signal is held back already
    };
    // Told of each signal recorded, on the thread that recorded it and under the lock: it
    // must be short (post an event, say) and call nothing of this object.
    using Listener = std::function<void(int signal, Effect effect)>;

    TransferSignals();
    ~TransferSignals() = default;
    Q_DISABLE_COPY_MOVE(TransferSignals)

    // Any thread: a signal came. The first one held back during a transfer is kept.
    Effect OnSignal(int signal);
    // The program ends now, transfer or not: the user's deliberate abort.
    void EndNow(int signal);

    // Begins a transfer, unless the program is to end already: then false, and nothing may
    // be sent.
    bool BeginTransfer();
    // Ends it. Gives the signal held back during it, 0 for none; that signal now ends the
    // program.
    int EndTransfer();

    // The signal held back during the transfer that runs, 0 for none.
    int HeldBack() const;
    // The signal that ends the program, 0 while none does.
    int EndSignal() const;
    // `status` for a program that ended as it would have anyway, or once a signal held
    // back during a transfer let it (the transfer's outcome); 128 + N when signal N ended
    // it outside a transfer.
    int ExitStatus(int status) const;

    // A descriptor that turns readable once the program is to end, for poll.
    int Handle() const { return m_wake.Get(); }
    // Sleeps up to `wait`, less once the program is to end; whether it is.
    bool Wait(std::chrono::milliseconds wait) const;

    // Installs the listener; a signal recorded before is told to it at once. With null,
    // returns once no call of the one before runs.
    void SetListener(Listener listener);

private:
    void Wake() const;

    mutable std::mutex m_mutex;
    Listener m_listener;
    bool m_inTransfer = false;
    int m_heldBack = 0;
    int m_endSignal = 0;
    bool m_endsAfterTransfer = false;
    UniqueFd m_wake; // eventfd
};

} // namespace platform
