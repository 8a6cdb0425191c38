#pragma once

#include "http/WaitingCall.h"

#include <chrono>
#include <functional>
#include <thread>

namespace http {

// The client's times and attempt count. Tests scale them down.
struct HttpTiming {
    // How long the requesting thread waits for one attempt's worker.
    std::chrono::milliseconds watchdog{12000};
    // Connect time-out, and how long a send or receive may move no bytes.
    std::chrono::milliseconds transferTimeout{12000};
    // How late a blocked worker notices an abort should the wake-up not reach it.
    std::chrono::milliseconds noticeBound{200};
    // Pause between attempts.
    std::chrono::milliseconds pause{500};
    int attempts = 4;
    // How long an aborted worker is given to end (see CHttp::Request).
    std::chrono::milliseconds abortBound{2000};
};

struct HttpHooks {
    // The requesting thread's call while it waits; the window's transfer sets it.
    WaitingCall whileWaiting;

    // Test seams; empty in the program.
    // Runs on each worker thread before its exchange.
    std::function<void()> inWorker;
    // Starts a worker thread; may throw std::system_error as std::thread does.
    std::function<std::thread(std::function<void()>)> startThread;
};

} // namespace http
