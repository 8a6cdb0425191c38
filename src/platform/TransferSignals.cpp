/*
 * Decides whether a signal ends the program at once or waits for a running transfer. One mutex
 * guards two numbers: m_heldBack waits for the transfer's end, and m_endSignal ends the program
 * and, once set, is neither replaced nor cleared. EndTransfer moves the first into the second, and
 * each place that sets m_endSignal also calls Wake, which releases Wait.
 */
#include "platform/TransferSignals.h"

#include "platform/PollUntil.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace platform {

TransferSignals::TransferSignals() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TransferSignals::Effect TransferSignals::OnSignal(int signal) {
    const std::lock_guard lock(m_mutex);
    Effect effect = Effect::Ignored;
    if (m_endSignal != 0) {
        return effect;
    }
    if (m_inTransfer) {
        if (m_heldBack != 0) {
            return effect;
        }
        m_heldBack = signal;
        effect = Effect::HeldBack;
    } else {
        m_endSignal = signal;
        Wake();
        effect = Effect::EndNow;
    }
    if (m_listener) {
        m_listener(signal, effect);
    }
    return effect;
}

void TransferSignals::EndNow(int signal) {
    const std::lock_guard lock(m_mutex);
    if (m_endSignal == 0) {
        m_endSignal = signal;
        m_endsAfterTransfer = false;
        Wake();
    }
}

bool TransferSignals::BeginTransfer() {
    const std::lock_guard lock(m_mutex);
    if (m_endSignal != 0) {
        return false;
    }
    m_inTransfer = true;
    m_heldBack = 0;
    return true;
}

int TransferSignals::EndTransfer() {
    const std::lock_guard lock(m_mutex);
    const int held = std::exchange(m_heldBack, 0);
    m_inTransfer = false;
    // EndNow may have set m_endSignal during the transfer; that one then stands.
    if (held != 0 && m_endSignal == 0) {
        m_endSignal = held;
        m_endsAfterTransfer = true;
        Wake();
    }
    return held;
}

int TransferSignals::HeldBack() const {
    const std::lock_guard lock(m_mutex);
    return m_heldBack;
}

int TransferSignals::EndSignal() const {
    const std::lock_guard lock(m_mutex);
    return m_endSignal;
}

int TransferSignals::ExitStatus(int status) const {
    const std::lock_guard lock(m_mutex);
    // SIGTERM is 15, so outside a transfer it gives 143, as shells report it.
    return m_endSignal != 0 && !m_endsAfterTransfer ? 128 + m_endSignal : status;
}

bool TransferSignals::Wait(std::chrono::milliseconds wait) const {
    // The descriptor stays readable once the program is to end.
    pollfd wake{m_wake.Get(), POLLIN, 0};
    PollUntil(std::span(&wake, 1), Clock::now() + wait);
    // The recorded state decides, not the poll's result, so a timeout needs no case of its own.
    return EndSignal() != 0;
}

void TransferSignals::SetListener(Listener listener) {
    const std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
    if (!m_listener) {
        return;
    }
    // A held signal that has already taken effect is not told again.
    if (m_endSignal != 0 && !m_endsAfterTransfer) {
        m_listener(m_endSignal, Effect::EndNow);
    } else if (m_heldBack != 0) {
        m_listener(m_heldBack, Effect::HeldBack);
    }
}

void TransferSignals::Wake() const {
    // Stays readable: every wait after this returns at once.
    const std::uint64_t one = 1;
    // The eventfd is non-blocking, so this cannot stall while the caller holds the mutex.
    [[maybe_unused]] const ssize_t n = ::write(m_wake.Get(), &one, sizeof one);
}

} // namespace platform
