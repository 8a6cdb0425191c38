#pragma once

#include "core/NetworkWorkers.h"
#include "platform/Application.h"

#include <atomic>

#include <QtGlobal>

// zel-update's application object, as the finder's and the HTTP client's workers reach
// it: it counts them, and holds the HTTP library from the start to the end of the run.
class TerminalApplication final : public platform::ApplicationObject {
public:
    TerminalApplication();
    ~TerminalApplication();
    Q_DISABLE_COPY_MOVE(TerminalApplication)

    // False when the HTTP library could not be set up.
    bool NetworkReady() const { return m_network.Ready(); }

    void IncrementWorkerCount() override { m_network.AddWorker(); }
    int DecrementWorkerCount() override { return m_network.RemoveWorker(); }

private:
    std::atomic<int> m_workerCount{0};
    NetworkWorkers m_network{m_workerCount};
};
