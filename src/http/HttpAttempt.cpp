#include "http/HttpAttempt.h"

namespace http {

using platform::Clock;

std::shared_ptr<HttpAttempt> HttpAttempt::Open(ExchangeSetup setup, std::string& error) {
    auto attempt = std::make_shared<HttpAttempt>(Key(), std::move(setup));
    if (attempt->m_multi == nullptr) {
        error = "Cannot open an HTTP session";
        return nullptr;
    }
    return attempt;
}

HttpAttempt::HttpAttempt(Key /*key*/, ExchangeSetup setup)
    : m_setup(std::move(setup)), m_multi(curl_multi_init()) {}

HttpAttempt::~HttpAttempt() {
    if (m_multi != nullptr) {
        curl_multi_cleanup(m_multi);
    }
}

void HttpAttempt::Run() {
    if (m_setup.inWorker) {
        m_setup.inWorker();
    }
    {
        // Its handles are freed before the hand-over: done after it, on the CPU the caller
        // resumes on, they cost more than they save.
        HttpExchange exchange(m_setup, m_multi, m_socket, m_abort, [this] { OnBodyStart(); });
        m_outcome = exchange.Perform();
    }
    m_finishedAt = Clock::now();
    {
        const std::lock_guard lock(m_mutex);
        m_bBusy.store(false, std::memory_order_release);
    }
    m_changed.notify_all();
}

void HttpAttempt::OnBodyStart() {
    m_bodyFrom = Clock::now();
    {
        const std::lock_guard lock(m_mutex);
        m_readingBody.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

bool HttpAttempt::AwaitCompletion(Clock::time_point deadline, const WaitingCall& waiting) {
    std::unique_lock lock(m_mutex);
    const auto ended = [this] { return !m_bBusy.load(std::memory_order_acquire); };
    WaitInSlices(
        lock, m_changed, deadline,
        [&] { return ended() || m_readingBody.load(std::memory_order_acquire); }, waiting);
    if (m_readingBody.load(std::memory_order_acquire) && m_bodyFrom <= deadline) {
        WaitInSlices(lock, m_changed, Clock::time_point::max(), ended, waiting);
        return true;
    }
    // The worker's own time-outs start after the watchdog's; one that ended the
    // exchange after the deadline still counts as running when the wait ended, whatever
    // the moment this thread got to look.
    return ended() && m_finishedAt <= deadline;
}

void HttpAttempt::Abort() {
    m_abort.store(true, std::memory_order_release);
    curl_multi_wakeup(m_multi);
}

bool HttpAttempt::AwaitEnd(Clock::time_point deadline, const WaitingCall& waiting) {
    std::unique_lock lock(m_mutex);
    return WaitInSlices(
        lock, m_changed, deadline, [this] { return !m_bBusy.load(std::memory_order_acquire); },
        waiting);
}

} // namespace http
