#pragma once

#include "http/HttpExchange.h"
#include "http/WaitingCall.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <QtGlobal>

namespace http {

// One attempt of a request: its session, with its connection and request (a curl multi
// handle that the attempt's one exchange runs on), and the worker that runs it. Each
// attempt is made anew. The requesting thread and the worker own it jointly, so a worker
// that was given up after an abort keeps alive all it still touches and reaches nothing
// else. The worker's results are handed over by m_bBusy, which it clears last (release;
// every reader acquires).
class HttpAttempt {
public:
    // Null, with `error` set, when no session can be opened.
    static std::shared_ptr<HttpAttempt> Open(ExchangeSetup setup, std::string& error);
    ~HttpAttempt();
    Q_DISABLE_COPY_MOVE(HttpAttempt)

    // Worker thread: runs the exchange, then clears busy as its last access.
    void Run();

    // Requesting thread.
    bool IsBusy() const { return m_bBusy.load(std::memory_order_acquire); }
    // Waits under the watchdog; true when the exchange finished by `deadline`. Only the
    // way to the response head is watched: a mode-0 body whose reading began in time is
    // waited for (the transfer time-out ends it). `waiting` runs between slices of the
    // wait; a worker that finished by `deadline` counts however late the wait looks.
    bool AwaitCompletion(platform::Clock::time_point deadline, const WaitingCall& waiting = {});
    // Makes the worker's blocked operation fail at once; any thread may call it.
    void Abort();
    // After an abort: false when the worker has not ended by `deadline`.
    bool AwaitEnd(platform::Clock::time_point deadline, const WaitingCall& waiting = {});

    // The worker's results; read only after busy was seen clear.
    std::int32_t WorkerResult() const { return m_outcome.workerResult; }
    std::uint32_t Status() const { return m_outcome.status; }
    bool BodyFailed() const { return m_outcome.bodyFailed; }
    const std::string& ErrorText() const { return m_outcome.error; }
    const std::vector<std::uint8_t>& Received() const { return m_outcome.received; }

    // Made only through Open.
    class Key {
        friend class HttpAttempt;
        Key() = default;
    };
    HttpAttempt(Key key, ExchangeSetup setup);

private:
    void OnBodyStart();

    const ExchangeSetup m_setup;
    // The session; the worker adds its connection to it. Freed with the attempt, so a
    // wake-up can never reach a freed handle.
    CURLM* const m_multi;
    // What the session's close callback writes to, for as long as the session lives.
    ConnectionSocket m_socket;

    // Set from construction, just before the worker starts, until the worker ends.
    std::atomic<bool> m_bBusy{true};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_readingBody{false};
    std::mutex m_mutex; // only for the wake-ups of m_changed
    std::condition_variable m_changed;

    // Written by the worker before it publishes them.
    platform::Clock::time_point m_bodyFrom;   // before m_readingBody
    platform::Clock::time_point m_finishedAt; // before m_bBusy is cleared
    ExchangeOutcome m_outcome;                // before m_bBusy is cleared
};

} // namespace http
