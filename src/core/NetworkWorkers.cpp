/*
 * Counts running worker threads and ties libcurl's global set-up and release to that count. Stop
 * sleeps until RemoveWorker brings the count to zero or the wait runs out.
 */
#include "core/NetworkWorkers.h"

#include <curl/curl.h>

NetworkWorkers::NetworkWorkers(std::atomic<int>& workers)
    : m_workers(workers), m_init([] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }),
      m_cleanup(curl_global_cleanup) {}

bool NetworkWorkers::Start() {
    m_ready = m_init();
    return m_ready;
}

void NetworkWorkers::AddWorker() {
    m_workers.fetch_add(1, std::memory_order_acq_rel);
}

int NetworkWorkers::RemoveWorker() {
    int current = m_workers.load(std::memory_order_acquire);
    int next = 0;
    do {
        // A surplus call at 0 stores 0 again. When the exchange fails, `current` is reloaded and
        // this is worked out anew.
        next = current > 0 ? current - 1 : 0;
    } while (!m_workers.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                              std::memory_order_acquire));
    if (next == 0) {
        // Taken and dropped, so that a wait cannot miss this between its test and its sleep.
        { const std::lock_guard lock(m_mutex); }
        m_idle.notify_all();
    }
    return next;
}

bool NetworkWorkers::Stop() {
    bool idle = false;
    {
        std::unique_lock lock(m_mutex);
        idle = m_idle.wait_for(lock, kWorkerExitWait,
                               [this] { return m_workers.load(std::memory_order_acquire) == 0; });
    }
    // Clearing m_ready keeps a second Stop from releasing the library twice.
    if (m_ready && idle) {
        m_cleanup();
        m_ready = false;
    }
    return idle;
}
