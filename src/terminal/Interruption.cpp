#include "terminal/Interruption.h"

#include <csignal>
#include <utility>

using platform::TransferSignals;

Interruption::Interruption(std::function<void()> warn, platform::ClockReader now,
                           std::function<void(int)> heldBack)
    : m_warn(std::move(warn)), m_now(std::move(now)), m_heldBack(std::move(heldBack)) {}

void Interruption::OnSignal(int signal) {
    if (signal == SIGINT) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_abort) {
                // Under the lock: a transfer cannot begin meanwhile and take this Ctrl+C
                // for one of its own.
                m_signals.OnSignal(signal);
                return;
            }
            if (m_warned && m_now() - m_warnedAt <= kConfirmWindow) {
                // Under the lock, so that EndTransfer cannot return, and the client go,
                // while the abort reaches it. The transfer stops before the run is told.
                m_abort();
                m_aborted = true;
                m_signals.EndNow(signal);
                return;
            }
            m_warned = true;
            m_warnedAt = m_now();
        }
        m_warn();
        return;
    }
    if (m_signals.OnSignal(signal) == TransferSignals::Effect::HeldBack && m_heldBack) {
        m_heldBack(signal);
    }
}

bool Interruption::BeginTransfer(std::function<void()> abort) {
    const std::lock_guard lock(m_mutex);
    if (!m_signals.BeginTransfer()) {
        return false;
    }
    m_abort = std::move(abort);
    m_warned = false;
    return true;
}

void Interruption::EndTransfer() {
    const std::lock_guard lock(m_mutex);
    m_abort = nullptr;
    m_signals.EndTransfer();
}

bool Interruption::Requested() const {
    return m_signals.EndSignal() != 0;
}

int Interruption::Signal() const {
    return m_signals.EndSignal();
}

int Interruption::ExitStatus() const {
    return 128 + m_signals.EndSignal();
}

bool Interruption::Aborted() const {
    const std::lock_guard lock(m_mutex);
    return m_aborted;
}

bool Interruption::Wait(std::chrono::milliseconds wait) const {
    return m_signals.Wait(wait);
}
