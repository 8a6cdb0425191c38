#pragma once

#include <functional>
#include <thread>

// Takes SIGINT away from every thread and hands each one to a callback on a thread of its
// own, where any work is safe (no async-signal limits). SIGINT stays blocked for the
// process: construct it before any other thread starts, so that every thread inherits the
// mask and none can take the signal with the default action.
class SignalThread {
public:
    // When the signal cannot be taken over, SIGINT is left as it was and IsRunning is false.
    explicit SignalThread(std::function<void()> onInterrupt);
    ~SignalThread();
    SignalThread(const SignalThread&) = delete;
    SignalThread& operator=(const SignalThread&) = delete;
    SignalThread(SignalThread&&) = delete;
    SignalThread& operator=(SignalThread&&) = delete;

    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run() const;

    std::function<void()> m_onInterrupt;
    int m_hSignals = -1; // signalfd
    int m_hStop = -1;    // eventfd: the thread ends
    std::thread m_thread;
};
