#pragma once

#include "discovery/NeighbourTable.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

// What the finder takes from its surroundings: its clocks, its waits, its thread and the
// kernel's neighbours. The defaults are the real ones; tests scale the time, fail the
// thread start or hand in neighbours of their own.
struct FinderRuntime {
    // Calendar time in whole seconds; a pass ends 6 steps after it began.
    std::function<std::int64_t()> wholeSeconds = [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    };
    // The length of one receive slot; a round whose probes went out is followed by five.
    std::chrono::milliseconds receiveWait{100};
    // The pause after a probe that could not be sent.
    std::chrono::milliseconds sendFailurePause{100};
    // The neighbours the kernel knows, host byte order, in the order to probe them (worker).
    std::function<std::vector<std::uint32_t>()> neighbours = &ReadNeighbourTable;
    // Starts the worker; may throw std::system_error as std::thread does.
    std::function<std::thread(std::function<void()>)> startThread =
        [](std::function<void()> work) { // NOLINT(performance-unnecessary-value-param): moved
            return std::thread(std::move(work));
        };
};
