#pragma once

#include <chrono>
#include <thread>

namespace zeltest {

// Polls `done` every millisecond until it holds or `timeout` passes; its last answer.
template <typename Predicate> bool WaitUntil(Predicate done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace zeltest
