#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QtGlobal>

// The count of the network's running worker threads (the finder's, the HTTP client's),
// which either front end holds from start-up to its end, with the wait for them at the
// end; and libcurl's global state, which they use. A worker given up after an abort may
// still be inside libcurl at the end: the library is released only once none runs, and
// otherwise the end of the process takes it back.
class NetworkWorkers {
public:
    // How long Stop waits for running workers.
    static constexpr std::chrono::milliseconds kWorkerExitWait{2000};

    // Counts the workers in `workers`, which the application object keeps.
    explicit NetworkWorkers(std::atomic<int>& workers);
    ~NetworkWorkers() = default;
    Q_DISABLE_COPY_MOVE(NetworkWorkers)

    // Test seams: replace libcurl's global set-up and release. Set before Start.
    void SetLibraryInit(std::function<bool()> init) { m_init = std::move(init); }
    void SetLibraryCleanup(std::function<void()> cleanup) { m_cleanup = std::move(cleanup); }

    // Sets the library up; false when it could not be.
    bool Start();
    bool Ready() const { return m_ready; }

    // A worker thread's start and end; the count never goes below zero. Any thread.
    void AddWorker();
    // Returns the new count.
    int RemoveWorker();

    // The end, before the application object is withdrawn (its workers could no longer
    // count down): waits up to kWorkerExitWait for the last worker, then releases the
    // library if none runs. True when none did.
    bool Stop();

private:
    std::atomic<int>& m_workers;
    std::mutex m_mutex; // only for the wake-up of m_idle
    std::condition_variable m_idle;
    std::function<bool()> m_init;
    std::function<void()> m_cleanup;
    bool m_ready = false;
};
