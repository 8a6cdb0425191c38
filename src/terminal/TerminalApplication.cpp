#include "terminal/TerminalApplication.h"

#include <curl/curl.h>

TerminalApplication::TerminalApplication()
    : m_bNetworkReady(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
    platform::SetCurrentApplication(this);
}

TerminalApplication::~TerminalApplication() {
    const bool idle = m_workersIdle.WaitForNone(m_nWorkerCount, kWorkerExitWait);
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
    return m_workersIdle.Lower(m_nWorkerCount);
}
