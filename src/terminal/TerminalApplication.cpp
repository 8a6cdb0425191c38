#include "terminal/TerminalApplication.h"

#include <curl/curl.h>

TerminalApplication::TerminalApplication()
    : m_bNetworkReady(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
    platform::SetCurrentApplication(this);
}

TerminalApplication::~TerminalApplication() {
    bool idle = false;
    {
        std::unique_lock lock(m_idleMutex);
        idle = m_workersIdle.wait_for(lock, kWorkerExitWait, [this] {
            return m_nWorkerCount.load(std::memory_order_acquire) == 0;
        });
    }
    // No worker reaches this object once it is gone.
    platform::WithdrawApplication(this);
    // A worker still running uses the library; the end of the process takes it back.
    if (m_bNetworkReady && idle) {
        curl_global_cleanup();
    }
}

void TerminalApplication::IncrementWorkerCount() {
    m_nWorkerCount.fetch_add(1, std::memory_order_acq_rel);
}

int TerminalApplication::DecrementWorkerCount() {
    int current = m_nWorkerCount.load(std::memory_order_acquire);
    int next = 0;
    do {
        next = current > 0 ? current - 1 : 0;
    } while (!m_nWorkerCount.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                                   std::memory_order_acquire));
    if (next == 0) {
        // Taken and dropped, so that the wait cannot miss this between its test and sleep.
        { const std::lock_guard lock(m_idleMutex); }
        m_workersIdle.notify_all();
    }
    return next;
}
