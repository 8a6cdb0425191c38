/*
 * Blocks a set of signals and reads them from a signalfd on a dedicated thread, which runs the
 * callback. The constructor blocks first, then opens the descriptors, then starts the thread; the
 * destructor wakes it through an eventfd, joins it and closes both.
 */
#include "platform/SignalThread.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace platform {

SignalThread::SignalThread(std::initializer_list<int> taken, std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : taken) {
        sigaddset(&set, signal);
    }
    sigset_t before;
    if (::pthread_sigmask(SIG_BLOCK, &set, &before) != 0) {
        return;
    }
    m_signalFd = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    // One of the two may have been opened; the destructor closes it.
    if (m_signalFd < 0 || m_stopFd < 0) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

SignalThread::~SignalThread() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopFd, &one, sizeof one);
        // The join waits for a callback in progress, so the callback must not destroy this object.
        // Run polls both descriptors, so they are closed only afterwards.
        m_thread.join();
    }
    for (const int fd : {m_signalFd, m_stopFd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void SignalThread::Run() const {
    for (;;) {
        pollfd fds[2] = {{m_stopFd, POLLIN, 0}, {m_signalFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Stop is tested first, so a signal found in the same poll is not delivered.
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        if ((fds[1].revents & POLLIN) != 0 &&
            ::read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            m_onSignal(static_cast<int>(info.ssi_signo));
        }
    }
}

} // namespace platform
