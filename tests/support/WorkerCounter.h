#pragma once

#include "platform/Application.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QtGlobal>

namespace zeltest {

// Stands in for the application while it lives and counts the worker threads (the
// finder's, the HTTP client's): how many started, how many still run.
class WorkerCounter final : public platform::ApplicationObject {
public:
    WorkerCounter() { platform::SetCurrentApplication(this); }
    ~WorkerCounter() { platform::WithdrawApplication(this); }
    Q_DISABLE_COPY_MOVE(WorkerCounter)

    void IncrementWorkerCount() override {
        m_started.fetch_add(1, std::memory_order_acq_rel);
        m_running.fetch_add(1, std::memory_order_acq_rel);
    }
    int DecrementWorkerCount() override {
        return m_running.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }

    int Started() const { return m_started.load(std::memory_order_acquire); }
    int Running() const { return m_running.load(std::memory_order_acquire); }
    // True once no worker runs any more (a worker may stay counted for a moment after
    // its request returned) and `settled` says so too.
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                  const std::function<bool()>& settled = {}) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Running() != 0 || (settled && !settled())) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::atomic<int> m_started{0};
    std::atomic<int> m_running{0};
};

} // namespace zeltest
