#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// The program's end waits for its workers through this: an application lowers its worker
// count with Lower, which wakes WaitForNone once the count reaches zero.
class WorkerIdle {
public:
    // Lowers `count` by one, never below zero, and returns the new count.
    int Lower(std::atomic<int>& count);
    // True once `count` is zero, false when `limit` passed first.
    bool WaitForNone(const std::atomic<int>& count, std::chrono::milliseconds limit);

private:
    std::mutex m_mutex; // only for the wake-up of m_idle
    std::condition_variable m_idle;
};

} // namespace platform
