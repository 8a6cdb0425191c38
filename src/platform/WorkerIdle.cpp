#include "platform/WorkerIdle.h"

namespace platform {

int WorkerIdle::Lower(std::atomic<int>& count) {
    int current = count.load(std::memory_order_acquire);
    int next = 0;
    do {
        next = current > 0 ? current - 1 : 0;
    } while (!count.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                          std::memory_order_acquire));
    if (next == 0) {
        // Taken and dropped, so that a wait cannot miss this between its test and its sleep.
        { const std::lock_guard lock(m_mutex); }
        m_idle.notify_all();
    }
    return next;
}

bool WorkerIdle::WaitForNone(const std::atomic<int>& count, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit,
                           [&count] { return count.load(std::memory_order_acquire) == 0; });
}

} // namespace platform
