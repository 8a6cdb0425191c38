#pragma once

#include "http/AnswerHead.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QtGlobal>

#include <curl/curl.h>

namespace http {

// What one attempt sends and how it is timed; the worker owns its copy.
struct ExchangeSetup {
    std::int32_t mode = 0;
    std::string url;
    std::vector<std::uint8_t> body; // mode 1: a copy of the caller's body
    std::uint32_t capacity = 0;     // mode 0: most body bytes to keep
    std::chrono::milliseconds transferTimeout{12000};
    std::chrono::milliseconds noticeBound{200};
    std::function<void()> inWorker; // test seam
};

struct ExchangeOutcome {
    std::int32_t workerResult = 0; // 0: request sent, whole response head received; 5: failed
    std::uint32_t status = 0;      // 0 until a response head came
    bool bodyFailed = false;       // mode 0: the head came but reading the body failed
    std::string error;
    std::vector<std::uint8_t> received; // mode 0: the body read
};

// The socket of an attempt's connection, as libcurl opens and closes it. The attempt owns
// it, not the exchange: libcurl may close a connection that its multi handle still holds
// as late as the handle's clean-up, on whichever thread frees the attempt, and its close
// callback must then still find this.
struct ConnectionSocket {
    curl_socket_t fd = CURL_SOCKET_BAD;
};

// One HTTP exchange on the worker thread, driven on `multi` so that another thread can
// cut a blocked wait short: it sets `abort` and wakes the multi handle. Nothing here
// is touched by any other thread. The request is freed with the exchange, and its
// connection is closed when the request ends: it is never reused, as every attempt has
// a multi handle of its own. An exchange that ends without its answer resets its
// connection, so that nothing of its request is left on the wire: the kernel would go
// on sending a queued body after a plain close, and a retry would then be a second copy.
class HttpExchange {
public:
    using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

    HttpExchange(const ExchangeSetup& setup, CURLM* multi, ConnectionSocket& socket,
                 const std::atomic<bool>& abort, std::function<void()> onBodyStart);
    ~HttpExchange();
    Q_DISABLE_COPY_MOVE(HttpExchange)

    ExchangeOutcome Perform();

private:
    bool Configure();
    void Drive();
    // After an abort: whether the whole answer head is already waiting on the connection.
    bool AnswerWaiting() const;
    void Finish();
    void Fail(std::string text);
    // The text of a failure that came after the answer had begun: its head never became
    // whole. `otherwise` where no answer had begun.
    std::string HeadText(std::string otherwise) const;
    void ResetConnection();
    std::uint64_t BytesMoved() const;

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnSocketOpened(void* watched, curl_socket_t socket, curlsocktype purpose);
    static int OnSocketClosed(void* watched, curl_socket_t socket);

    const ExchangeSetup& m_setup;
    CURLM* m_multi;
    ConnectionSocket& m_socket;
    const std::atomic<bool>& m_abort;
    std::function<void()> m_onBodyStart;

    ExchangeOutcome m_outcome;
    AnswerHead m_head;
    bool m_headDone = false; // a final response head has been received
    bool m_stopped = false;  // we ended the transfer on purpose, from a callback
    std::uint64_t m_bytesReceived = 0;
    char m_curlError[CURL_ERROR_SIZE] = {};
    HeaderList m_headers{nullptr, curl_slist_free_all};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_easy{nullptr, curl_easy_cleanup};
    bool m_attached = false; // to m_multi
};

} // namespace http
