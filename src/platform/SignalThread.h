#pragma once

#include "platform/UniqueFd.h"

#include <functional>
#include <initializer_list>
#include <thread>

#include <QtGlobal>

namespace platform {

// Takes the given signals away from every thread and hands each one, by its number, to a
// callback on a thread of its own, where any work is safe (no async-signal limits). The
// signals stay blocked for the process: construct it before any other thread starts, so
// that every thread inherits the mask and none can take one with its default action.
// A signal that the kernel directs at one thread (SIGPIPE from a failed write) stays with
// that thread and never reaches the callback; the write fails with EPIPE instead.
class SignalThread {
public:
    // When the signals cannot be taken over, they are left as they were and IsRunning is
    // false.
    SignalThread(std::initializer_list<int> taken, std::function<void(int)> onSignal);
    ~SignalThread();
    Q_DISABLE_COPY_MOVE(SignalThread)

    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run() const;

    std::function<void(int)> m_onSignal;
    UniqueFd m_signals; // signalfd
    UniqueFd m_stop;    // eventfd: the thread ends
    std::thread m_thread;
};

} // namespace platform
