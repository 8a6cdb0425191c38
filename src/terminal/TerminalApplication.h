#pragma once

#include "platform/Application.h"
#include "platform/WorkerIdle.h"

#include <atomic>
#include <chrono>

// zel-update's application object, as the finder's and the HTTP client's workers reach
// it: it counts them, and holds the HTTP library from the start to the end of the run.
// At the end it waits a little for workers still winding down (an aborted request) and
// releases the library only once none runs.
class TerminalApplication final : public platform::ApplicationObject {
public:
    static constexpr std::chrono::milliseconds kWorkerExitWait{2000};

    TerminalApplication();
    ~TerminalApplication();
    TerminalApplication(const TerminalApplication&) = delete;
    TerminalApplication& operator=(const TerminalApplication&) = delete;
    TerminalApplication(TerminalApplication&&) = delete;
    TerminalApplication& operator=(TerminalApplication&&) = delete;

    // False when the HTTP library could not be set up.
    bool NetworkReady() const { return m_bNetworkReady; }

    void IncrementWorkerCount() override;
    int DecrementWorkerCount() override;

private:
    bool m_bNetworkReady = false;
    std::atomic<int> m_nWorkerCount{0};
    platform::WorkerIdle m_workersIdle;
};
