#pragma once

#include "platform/Clock.h"

#include <poll.h>
#include <span>

namespace platform {

// poll(2) on `fds` until one of them has an event or `deadline` has passed; a signal
// that interrupts the wait (EINTR) does not end it. poll's result: how many have events,
// 0 at the deadline, -1 on another error (errno tells).
int PollUntil(std::span<pollfd> fds, Clock::time_point deadline);

} // namespace platform
