/*
 * Blocks SIGINT, reads it from a signalfd on a thread of its own and calls back there. The signal
 * is blocked before the descriptor is opened, or the default action could still end the process.
 * The destructor wakes the thread through the eventfd, waits for a callback still running, and
 * closes the descriptors only then.
 */
#include "terminal/SignalThread.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
sigset_t Interrupts() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}
} // namespace

SignalThread::SignalThread(std::function<void()> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt)) {
    const sigset_t set = Interrupts();
    sigset_t before;
    if (::pthread_sigmask(SIG_BLOCK, &set, &before) != 0) {
        return;
    }
    m_hSignals = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_hStop = ::eventfd(0, EFD_CLOEXEC);
    // One of the two may be open here; the destructor closes it, though no thread was started.
    if (m_hSignals < 0 || m_hStop < 0) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

SignalThread::~SignalThread() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_hStop, &one, sizeof one);
        m_thread.join();
    }
    for (const int fd : {m_hSignals, m_hStop}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void SignalThread::Run() const {
    for (;;) {
        pollfd fds[2] = {{m_hStop, POLLIN, 0}, {m_hSignals, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stop comes first: an interrupt pending beside it is no longer delivered.
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        if ((fds[1].revents & POLLIN) != 0 &&
            ::read(m_hSignals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            m_onInterrupt();
        }
    }
}
