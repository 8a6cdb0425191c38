#pragma once

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace http {

// What the requesting thread does while a request waits: for an attempt's worker, in the
// pause between attempts, for an aborted worker to end. The window lets its pending
// messages through here, so that it keeps painting and answering during a block that
// hangs; without a call the thread only waits.
struct WaitingCall {
    std::function<void()> call;
    // The longest stretch of waiting between two calls.
    std::chrono::milliseconds every{50};
};

// Waits on `changed` (with `lock` held) until `done()` or `until` (max: no limit), running
// `waiting.call` between slices of at most `waiting.every`, with the lock released so that whoever
// changes the state can take it. A call may take long (a nested modal loop): the wait
// ends as soon as it returns past `until`. Returns done().
template <class Done>
bool WaitInSlices(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                  platform::Clock::time_point until, Done done, const WaitingCall& waiting) {
    using platform::Clock;
    if (!waiting.call) {
        if (until == Clock::time_point::max()) {
            changed.wait(lock, done);
            return true;
        }
        return changed.wait_until(lock, until, done);
    }
    for (;;) {
        const auto sliceEnd = std::min(until, Clock::now() + waiting.every);
        if (changed.wait_until(lock, sliceEnd, done)) {
            return true;
        }
        if (Clock::now() >= until) {
            return false;
        }
        lock.unlock();
        waiting.call();
        lock.lock();
        if (done()) {
            return true;
        }
    }
}

} // namespace http
