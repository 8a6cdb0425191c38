#include "http/WorkerThread.h"

#include <pthread.h>
#include <sched.h>

namespace http {
namespace {

// Keeps the calling thread on the CPU it runs on while it lives. A thread created
// meanwhile inherits that and is queued there, with no migration; the caller and the
// new thread get the caller's CPUs back at the end.
class PinnedHere {
public:
    PinnedHere() {
        const int here = ::sched_getcpu();
        if (here < 0 ||
            ::pthread_getaffinity_np(::pthread_self(), sizeof m_allowed, &m_allowed) != 0) {
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(here, &one);
        m_pinned = ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0;
    }
    ~PinnedHere() {
        if (m_pinned) {
            ::pthread_setaffinity_np(::pthread_self(), sizeof m_allowed, &m_allowed);
        }
    }
    PinnedHere(const PinnedHere&) = delete;
    PinnedHere& operator=(const PinnedHere&) = delete;
    PinnedHere(PinnedHere&&) = delete;
    PinnedHere& operator=(PinnedHere&&) = delete;

    // Gives `thread` the caller's CPUs; it stays queued where it is.
    void Release(std::thread& thread) const {
        if (m_pinned) {
            ::pthread_setaffinity_np(thread.native_handle(), sizeof m_allowed, &m_allowed);
        }
    }

private:
    cpu_set_t m_allowed{};
    bool m_pinned = false;
};

} // namespace

std::thread StartWorkerThread(std::function<void()> work) {
    const PinnedHere pin;
    std::thread thread(std::move(work));
    pin.Release(thread);
    return thread;
}

} // namespace http
