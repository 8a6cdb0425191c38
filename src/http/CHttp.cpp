#include "http/CHttp.h"

#include "http/COriginalException.h"
#include "http/HttpAttempt.h"
#include "platform/AddressText.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Texts.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <system_error>

#include <curl/curl.h>

namespace {

using platform::Clock;
using namespace http;

constexpr const char* kWorkerStuckText = "Request worker did not stop after an abort";
constexpr const char* kAbortedText = "Request aborted by the user";

// In the user's language, UTF-8 like every error text.
std::string BadUrlText() {
    return platform::Tr(platform::Text::BadUrl).toStdString();
}

std::string CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) {
        return {};
    }
    std::string copy(text);
    curl_free(text);
    return copy;
}

} // namespace

CHttp::CHttp(http::HttpTiming timing, http::HttpHooks hooks)
    : m_timing(timing), m_hooks(std::move(hooks)) {}

// Outside Request there is no attempt and no worker to wait for.
CHttp::~CHttp() = default;

void CHttp::Request(std::int32_t mode, std::uint32_t address, const char* path, std::uint8_t* data,
                    std::uint32_t* length, std::uint32_t* status, std::int32_t* result) {
    *status = 0;
    *result = kDone;
    // Tested before anything is recorded, so a call that is turned away leaves the
    // running request's mode, buffers and error text alone.
    if (m_pSession) {
        *result = kInUse;
        return;
    }
    m_nMode = mode;
    m_pData = data;
    m_pLength = length;
    SetErrorText({});
    try {
        ParseUrl(address, path, result);
        RunAttempts(result);
        Evaluate(status, result);
    } catch (const COriginalException&) {
        // The result and error text are set.
    } catch (const std::exception& e) {
        *result = kFailure;
        SetErrorText(e.what());
    }
    CloseSession();
}

void CHttp::RequestWorker(std::shared_ptr<http::HttpAttempt> attempt,
                          std::shared_ptr<const platform::WorkerScope> stay) {
    attempt->Run();
    // A worker that was given up holds the last reference: free the handles while it
    // still counts as running.
    attempt.reset();
    stay.reset();
}

void CHttp::ParseUrl(std::uint32_t address, const char* path, std::int32_t* result) {
    if (path == nullptr) {
        ThrowWithError(result, kBadUrl, BadUrlText());
    }
    const std::string url = "http://" + platform::AddressText(address).toStdString() + '/' + path;

    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        CurlUrlPart(parsed.get(), CURLUPART_SCHEME) != "http") {
        ThrowWithError(result, kBadUrl, BadUrlText());
    }
    m_strServer = CurlUrlPart(parsed.get(), CURLUPART_HOST);
    m_strObject = CurlUrlPart(parsed.get(), CURLUPART_PATH);
    if (const std::string query = CurlUrlPart(parsed.get(), CURLUPART_QUERY); !query.empty()) {
        m_strObject += "?" + query;
    }
    m_nPort = static_cast<std::uint16_t>(
        std::stoul("0" + CurlUrlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)));
}

void CHttp::RunAttempts(std::int32_t* result) {
    for (int attempt = 1;; ++attempt) {
        OpenSession(result);
        SetErrorText({});
        Register(result);
        const auto deadline = Clock::now() + m_timing.watchdog;
        StartWorker(result);
        const bool finished = m_pSession->AwaitCompletion(deadline, m_hooks.whileWaiting);
        DetachWorker();
        if (finished) {
            // An exchange that an abort cut short says so; one that finished first counts.
            if (m_pSession->WorkerResult() != kDone && IsAborted()) {
                ThrowWithError(result, kFailure, kAbortedText);
            }
            return;
        }
        m_pSession->Abort();
        if (!m_pSession->AwaitEnd(Clock::now() + m_timing.abortBound, m_hooks.whileWaiting)) {
            // The abort wakes a blocked worker at once; one that still has not ended is
            // stuck outside the exchange. It owns all it still uses and ends by itself.
            // Another attempt beside it could put two copies of the body on the wire at
            // once, so the request ends here: result 3, status 0, this text.
            ThrowWithError(result, kNoCompletion, kWorkerStuckText);
        }
        if (m_pSession->WorkerResult() == kDone) {
            // The whole answer was in, though late by the clock (the process was stopped,
            // or the worker took it in its last look): the unit has the block.
            return;
        }
        SetErrorText(m_pSession->ErrorText());
        CloseSession();
        if (attempt >= m_timing.attempts) {
            ThrowWithResult(result, kNoCompletion);
        }
        Pause();
    }
}

void CHttp::Abort() {
    std::shared_ptr<http::HttpAttempt> attempt;
    {
        const std::lock_guard lock(m_abortMutex);
        m_bAborted = true;
        attempt = m_pAbortable;
    }
    m_abortChanged.notify_all();
    if (attempt) {
        attempt->Abort();
    }
}

bool CHttp::IsAborted() {
    const std::lock_guard lock(m_abortMutex);
    return m_bAborted;
}

// Makes the current attempt the one an abort cuts short; fails when aborted already.
void CHttp::Register(std::int32_t* result) {
    const std::lock_guard lock(m_abortMutex);
    if (m_bAborted) {
        m_pAbortable.reset();
        ThrowWithError(result, kFailure, kAbortedText);
    }
    m_pAbortable = m_pSession;
}

// Between attempts; an abort ends the pause at once.
void CHttp::Pause() {
    const auto end = Clock::now() + m_timing.pause;
    std::unique_lock lock(m_abortMutex);
    http::WaitInSlices(
        lock, m_abortChanged, end, [this] { return m_bAborted; }, m_hooks.whileWaiting);
}

void CHttp::OpenSession(std::int32_t* result) {
    http::ExchangeSetup setup;
    setup.mode = m_nMode;
    // The worker connects to the server and port and asks for the object.
    setup.url = "http://" + m_strServer + ':' + std::to_string(m_nPort) + m_strObject;
    if (m_nMode == kModeSend && m_pData != nullptr) {
        setup.body.assign(m_pData, m_pData + *m_pLength);
    }
    if (m_nMode == kModeReceive) {
        setup.capacity = *m_pLength;
    }
    setup.transferTimeout = m_timing.transferTimeout;
    setup.noticeBound = m_timing.noticeBound;
    setup.inWorker = m_hooks.inWorker;
    std::string error;
    m_pSession = http::HttpAttempt::Open(std::move(setup), error);
    if (!m_pSession) {
        ThrowWithError(result, kFailure, error);
    }
}

void CHttp::StartWorker(std::int32_t* result) {
    // Counted from before its thread starts: a worker that the program's end finds not
    // yet running still holds libcurl up. A thread that cannot start gives it back.
    std::function<void()> work =
        [attempt = m_pSession, stay = std::make_shared<const platform::WorkerScope>()]() mutable {
            RequestWorker(std::move(attempt), std::move(stay));
        };
    try {
        m_pThread =
            std::make_unique<std::thread>(m_hooks.startThread ? m_hooks.startThread(std::move(work))
                                                              : std::thread(std::move(work)));
    } catch (const std::system_error& e) {
        // No worker, so nothing to wait for.
        ThrowWithError(result, kFailure,
                       std::string("Cannot start the request worker: ") + e.what());
    }
}

void CHttp::Evaluate(std::uint32_t* status, std::int32_t* result) {
    const http::HttpAttempt& attempt = *m_pSession;
    if (attempt.WorkerResult() != kDone) {
        ThrowWithError(result, attempt.WorkerResult(), attempt.ErrorText());
    }
    *status = attempt.Status();
    if (m_nMode != kModeReceive) {
        return;
    }
    if (*status == 401) {
        ThrowWithResult(result, kUnauthorised);
    }
    if (*status != 200) {
        ThrowWithResult(result, kFailure);
    }
    if (attempt.BodyFailed()) {
        ThrowWithError(result, kFailure, attempt.ErrorText());
    }
    const std::vector<std::uint8_t>& body = attempt.Received();
    std::copy(body.begin(), body.end(), m_pData);
    *m_pLength = static_cast<std::uint32_t>(body.size());
}

void CHttp::CloseSession() {
    {
        const std::lock_guard lock(m_abortMutex);
        m_pAbortable.reset();
    }
    DetachWorker();
    if (m_pSession && m_pSession->IsBusy()) {
        m_pSession->Abort();
    }
    m_pSession.reset();
}

void CHttp::ThrowWithError(std::int32_t* result, std::int32_t code, std::string_view text) {
    SetErrorText(text);
    ThrowWithResult(result, code);
}

void CHttp::ThrowWithResult(std::int32_t* result, std::int32_t code) {
    *result = code;
    throw COriginalException(0);
}

void CHttp::DetachWorker() {
    if (m_pThread && m_pThread->joinable()) {
        m_pThread->detach();
    }
    m_pThread.reset();
}

void CHttp::SetErrorText(std::string_view text) {
    http::CopyErrorText(m_szError, text);
}
