#pragma once

#include <chrono>
#include <functional>

namespace platform {

// The clock of every deadline, pause, pace and rate: monotonic, so that setting the
// computer's time moves none of them.
using Clock = std::chrono::steady_clock;
// Reads it: Clock::now in the program; a test gives its own, to move time by hand.
using ClockReader = std::function<Clock::time_point()>;

} // namespace platform
