#include "terminal/Interruption.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

Interruption::Interruption(std::function<void()> warn, std::function<Clock::time_point()> now)
    : m_warn(std::move(warn)), m_now(std::move(now)),
      m_hWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Interruption::~Interruption() {
    if (m_hWake >= 0) {
        ::close(m_hWake);
    }
}

void Interruption::OnInterrupt() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_abort && !(m_bWarned && m_now() - m_warnedAt <= kConfirmWindow)) {
            m_bWarned = true;
            m_warnedAt = m_now();
        } else {
            // Under the lock, so that EndTransfer cannot return, and the client go, while
            // the abort reaches it. The transfer stops before the run is told to end.
            if (m_abort) {
                m_abort();
            }
            m_bRequested = true;
            Request();
            return;
        }
    }
    m_warn();
}

void Interruption::Request() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_hWake, &one, sizeof one);
}

void Interruption::BeginTransfer(std::function<void()> abort) {
    const std::lock_guard lock(m_mutex);
    m_abort = std::move(abort);
    m_bWarned = false;
}

void Interruption::EndTransfer() {
    const std::lock_guard lock(m_mutex);
    m_abort = nullptr;
}

bool Interruption::Requested() const {
    const std::lock_guard lock(m_mutex);
    return m_bRequested;
}

bool Interruption::Wait(std::chrono::milliseconds wait) const {
    using std::chrono::milliseconds;
    const auto deadline = Clock::now() + wait;
    while (!Requested()) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd fd{m_hWake, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
    }
    return Requested();
}
