#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <QtGlobal>

namespace zeltest {

// Ends the test program with a message when the scope it guards has not ended within
// `limit`: a thread stuck for good, the user interface's above all, cannot fail a check of
// its own.
class HangGuard {
public:
    HangGuard(const char* what, std::chrono::milliseconds limit)
        : m_thread([this, what, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, limit, [this] { return m_done; })) {
                  std::fprintf(stderr, "hung: %s\n", what);
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}
    ~HangGuard() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    Q_DISABLE_COPY_MOVE(HangGuard)

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread; // last: it starts once the rest is there
};

} // namespace zeltest
