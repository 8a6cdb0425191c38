#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <thread>
#include <utility>

// What the finder takes from its surroundings: its clocks, its waits and its thread.
// The defaults are the real ones; tests scale the time or fail the thread start.
struct FinderRuntime {
    // Calendar time in whole seconds; a pass ends 6 steps after it began.
    std::function<std::int64_t()> wholeSeconds = [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    };
    // The length of one receive slot; a probe that went out is followed by five.
    std::chrono::milliseconds receiveWait{100};
    // The pause after a probe that could not be sent.
    std::chrono::milliseconds sendFailurePause{100};
    // Starts the worker; may throw std::system_error as std::thread does.
    std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
};
