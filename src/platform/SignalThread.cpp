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
    m_signals.Reset(::signalfd(-1, &set, SFD_CLOEXEC));
    m_stop.Reset(::eventfd(0, EFD_CLOEXEC));
    if (!m_signals.Valid() || !m_stop.Valid()) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

SignalThread::~SignalThread() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stop.Get(), &one, sizeof one);
        m_thread.join();
    }
}

void SignalThread::Run() const {
    for (;;) {
        pollfd fds[2] = {{m_stop.Get(), POLLIN, 0}, {m_signals.Get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        if ((fds[1].revents & POLLIN) != 0 &&
            ::read(m_signals.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            m_onSignal(static_cast<int>(info.ssi_signo));
        }
    }
}

} // namespace platform
