#pragma once

#include <functional>
#include <thread>

namespace http {

// Starts `work` on a new thread for a caller that is about to block until it ends. The
// thread is queued on the caller's CPU, which the caller is giving up, and may then run
// on any CPU the caller may use. Left to itself, a new thread can be queued behind
// another program on a busy CPU and wait a whole time slice (milliseconds) per request.
// Throws std::system_error as std::thread does.
std::thread StartWorkerThread(std::function<void()> work);

} // namespace http
