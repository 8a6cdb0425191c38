#pragma once

#include "http/ErrorText.h"
#include "http/HttpClient.h"
#include "http/HttpTiming.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <QtGlobal>

namespace http {
class HttpAttempt;
}
namespace platform {
class WorkerScope;
}

// Sends one HTTP request to a unit. Each attempt runs on its own worker thread while
// the calling thread waits under a watchdog; an attempt still running when the
// watchdog ends is aborted and made again, up to four attempts in all, unless the
// unit's whole answer turns out to be in already (the process was stopped meanwhile).
// An answer counts only with its whole head: a status line and the blank line after.
// A client serves one caller at a time. While it waits, the calling thread runs the
// hooks' whileWaiting call, if any, every few milliseconds; the worker never runs it.
class CHttp final : public http::HttpClient {
public:
    explicit CHttp(http::HttpTiming timing = {}, http::HttpHooks hooks = {});
    ~CHttp();
    Q_DISABLE_COPY_MOVE(CHttp)

    // `path` is below the server root, without a leading "/". Never throws.
    void Request(std::int32_t mode, std::uint32_t address, const char* path, std::uint8_t* data,
                 std::uint32_t* length, std::uint32_t* status, std::int32_t* result) override;
    const char* GetErrorText() const override { return m_szError.data(); }

    // Any thread: cuts the attempt in flight short and lets no attempt start after it,
    // neither of this request nor of any later one, which all end with result 5. So a
    // front end can stop a transfer without ever putting a second copy of a body on the
    // wire. It cannot be undone.
    void Abort();

    // The worker of one attempt. It holds the attempt, never the client, and its stay in
    // the application's worker count, which the requesting thread began.
    static void RequestWorker(std::shared_ptr<http::HttpAttempt> attempt,
                              std::shared_ptr<const platform::WorkerScope> stay);

private:
    void ParseUrl(std::uint32_t address, const char* path, std::int32_t* result);
    void RunAttempts(std::int32_t* result);
    void OpenSession(std::int32_t* result);
    void Register(std::int32_t* result);
    bool IsAborted();
    void Pause();
    void StartWorker(std::int32_t* result);
    void Evaluate(std::uint32_t* status, std::int32_t* result);
    void CloseSession();
    // Lets the current worker run on alone and forgets it.
    void DetachWorker();
    // Both end the request: they record the outcome and throw COriginalException to the
    // clean-up in Request.
    [[noreturn]] void ThrowWithError(std::int32_t* result, std::int32_t code,
                                     std::string_view text);
    [[noreturn]] static void ThrowWithResult(std::int32_t* result, std::int32_t code);
    void SetErrorText(std::string_view text);

    // The current attempt, with its session, connection and request; null between
    // requests. It also holds the busy flag and the worker's result.
    std::shared_ptr<http::HttpAttempt> m_pSession;
    // The current attempt's worker, from its start until the wait for it ends; then
    // detached, never joined.
    std::unique_ptr<std::thread> m_pThread;
    std::int32_t m_nMode = 0;
    std::uint8_t* m_pData = nullptr;
    std::uint32_t* m_pLength = nullptr;
    std::string m_strServer;
    std::string m_strObject;
    std::uint16_t m_nPort = 0;
    std::array<char, http::kErrorTextSize> m_szError{};

    // Abort's view of the request: set once aborted, and the attempt to cut short. The
    // mutex keeps an attempt from starting after an abort has looked for one.
    std::mutex m_abortMutex;
    std::condition_variable m_abortChanged;
    bool m_bAborted = false;
    std::shared_ptr<http::HttpAttempt> m_pAbortable;

    http::HttpTiming m_timing;
    http::HttpHooks m_hooks;
};
