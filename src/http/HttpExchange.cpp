#include "http/HttpExchange.h"

#include "platform/Clock.h"
#include "platform/Texts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <linux/tcp.h>
#include <memory>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

// CURLOPT_PROTOCOLS_STR came with libcurl 7.85.0; configuring checks it first, with a message.
static_assert(LIBCURL_VERSION_NUM >= 0x075500, "libcurl 7.85.0 or later is needed");

namespace http {
namespace {

using platform::Clock;

constexpr const char* kAgent = "ZELUpdater";
constexpr const char* kAbortedText = "Request aborted: no answer in time";
// More than any head of the unit's answer.
constexpr std::size_t kPeekedBytes = 4096;

// In the user's language, UTF-8 like every error text.
std::string HeadCutText() {
    return platform::Tr(platform::Text::AnswerHeadCut).toStdString();
}

// Adds `line` to `list`; on failure the old list is kept and freed with it.
bool Append(HttpExchange::HeaderList& list, const char* line) {
    curl_slist* longer = curl_slist_append(list.get(), line);
    if (longer == nullptr) {
        return false;
    }
    // The old head is now the longer list's: handed over, not freed.
    [[maybe_unused]] curl_slist* const head = list.release();
    list.reset(longer);
    return true;
}

} // namespace

HttpExchange::HttpExchange(const ExchangeSetup& setup, CURLM* multi, ConnectionSocket& socket,
                           const std::atomic<bool>& abort, std::function<void()> onBodyStart)
    : m_setup(setup), m_multi(multi), m_socket(socket), m_abort(abort),
      m_onBodyStart(std::move(onBodyStart)) {}

HttpExchange::~HttpExchange() {
    if (m_attached) {
        curl_multi_remove_handle(m_multi, m_easy.get());
    }
    m_easy.reset(); // before the members its callbacks use
}

ExchangeOutcome HttpExchange::Perform() {
    if (m_abort.load(std::memory_order_acquire)) {
        Fail(kAbortedText);
        return std::move(m_outcome);
    }
    m_easy.reset(curl_easy_init());
    // Content-Type replaces curl's form type; in other modes the header is left out.
    const bool typed = m_setup.mode == 0 || m_setup.mode == 1;
    if (!m_easy ||
        !Append(m_headers, typed ? "Content-Type: application/octet-stream" : "Content-Type:") ||
        !Append(m_headers, "Accept:") || !Configure()) {
        Fail("Cannot set up the HTTP request");
        return std::move(m_outcome);
    }
    m_attached = curl_multi_add_handle(m_multi, m_easy.get()) == CURLM_OK;
    if (!m_attached) {
        Fail("Cannot start the HTTP request");
        return std::move(m_outcome);
    }
    Drive();
    return std::move(m_outcome);
}

bool HttpExchange::Configure() {
    CURL* easy = m_easy.get();
    const char* body =
        m_setup.body.empty() ? "" : reinterpret_cast<const char*>(m_setup.body.data());
    const auto setup = {
        curl_easy_setopt(easy, CURLOPT_URL, m_setup.url.c_str()),
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http"),
        // The unit has just answered a broadcast on a local subnet: no proxy can be right
        // for it, whatever http_proxy or all_proxy say. A proxy that answered would take
        // the image in the unit's place.
        curl_easy_setopt(easy, CURLOPT_PROXY, ""),
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*"),
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_curlError),
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)),
        curl_easy_setopt(easy, CURLOPT_USERAGENT, kAgent),
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get()),
        curl_easy_setopt(easy, CURLOPT_POST, 1L),
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body),
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(m_setup.body.size())),
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(m_setup.transferTimeout.count())),
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpExchange::OnHeader),
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this),
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpExchange::OnBody),
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this),
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L),
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &HttpExchange::OnSocketOpened),
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &m_socket),
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &HttpExchange::OnSocketClosed),
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &m_socket),
    };
    return std::ranges::all_of(setup, [](CURLcode c) { return c == CURLE_OK; });
}

void HttpExchange::Drive() {
    auto lastMoved = Clock::now();
    std::uint64_t moved = BytesMoved();
    for (;;) {
        if (m_abort.load(std::memory_order_acquire)) {
            // One last look: an answer that came while this thread could not run (the
            // process was stopped) is the unit's word, and counts.
            int running = 1;
            if (AnswerWaiting() && curl_multi_perform(m_multi, &running) == CURLM_OK &&
                running == 0) {
                Finish();
                return;
            }
            Fail(HeadText(kAbortedText));
            return;
        }
        int running = 0;
        if (const CURLMcode mc = curl_multi_perform(m_multi, &running); mc != CURLM_OK) {
            Fail(curl_multi_strerror(mc));
            return;
        }
        if (running == 0) {
            Finish();
            return;
        }
        // curl has no time-out for a stalled send or receive: any byte moved on the
        // connection restarts ours.
        const auto now = Clock::now();
        if (const std::uint64_t nowMoved = BytesMoved(); nowMoved != moved) {
            moved = nowMoved;
            lastMoved = now;
        } else if (now - lastMoved >= m_setup.transferTimeout) {
            Fail("Timed out: no data moved for " + std::to_string(m_setup.transferTimeout.count()) +
                 " ms");
            return;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(lastMoved + m_setup.transferTimeout - now);
        const auto wait =
            std::clamp(std::min(left, m_setup.noticeBound), std::chrono::milliseconds(1),
                       std::chrono::milliseconds(60000));
        // Returns early on socket activity, on curl's own timers and on a wake-up.
        curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

bool HttpExchange::AnswerWaiting() const {
    if (m_headDone || m_socket.fd == CURL_SOCKET_BAD) {
        return false;
    }
    char peeked[kPeekedBytes];
    const ssize_t n = ::recv(m_socket.fd, peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) {
        return false;
    }
    // What libcurl has passed on, then the whole lines that wait.
    AnswerHead head = m_head;
    std::string_view rest(peeked, static_cast<std::size_t>(n));
    for (std::size_t end = rest.find('\n');
         end != std::string_view::npos && head.Current() == AnswerHead::State::Reading;
         end = rest.find('\n')) {
        head.Feed(rest.substr(0, end + 1));
        rest.remove_prefix(end + 1);
    }
    return head.Current() == AnswerHead::State::Complete;
}

void HttpExchange::Finish() {
    CURL* easy = m_easy.get();
    CURLcode code = CURLE_OK;
    int left = 0;
    while (const CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            code = msg->data.result;
        }
    }
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && m_stopped)) {
        // libcurl ends a transfer well also where the answer stopped inside its head, or
        // began with a status line that it could only guess at.
        if (!m_headDone) {
            Fail(HeadCutText());
        }
        return;
    }
    // An answer that was no HTTP at all has no head either.
    const bool noHead = code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY;
    std::string text = m_curlError[0] != '\0' ? m_curlError : curl_easy_strerror(code);
    Fail(noHead && !m_headDone ? HeadCutText() : HeadText(std::move(text)));
}

void HttpExchange::Fail(std::string text) {
    m_outcome.error = std::move(text);
    if (m_headDone) {
        // Only a mode-0 body is read past the head.
        m_outcome.bodyFailed = true;
    } else {
        m_outcome.workerResult = 5;
        m_outcome.status = 0;
        ResetConnection();
    }
}

std::string HttpExchange::HeadText(std::string otherwise) const {
    return m_head.Begun() && !m_headDone ? HeadCutText() : std::move(otherwise);
}

void HttpExchange::ResetConnection() {
    if (m_socket.fd == CURL_SOCKET_BAD) {
        return;
    }
    // Closed with a zero linger time, the socket sends RST and drops what it still holds.
    const linger reset{1, 0};
    ::setsockopt(m_socket.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

std::uint64_t HttpExchange::BytesMoved() const {
    std::uint64_t moved = m_bytesReceived;
    curl_off_t uploaded = 0;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK) {
        moved += static_cast<std::uint64_t>(uploaded);
    }
    // The kernel's counts also see bytes inside a header line that curl has not
    // passed on yet, and a body the peer acknowledges but does not read.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (m_socket.fd != CURL_SOCKET_BAD &&
        ::getsockopt(m_socket.fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
        moved += info.tcpi_bytes_acked + info.tcpi_bytes_received;
    }
    return moved;
}

std::size_t HttpExchange::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& ex = *static_cast<HttpExchange*>(self);
    const std::size_t n = size * count;
    ex.m_bytesReceived += n;
    if (ex.m_headDone) {
        return n; // trailers of a mode-0 body
    }
    const AnswerHead::State state = ex.m_head.Feed(std::string_view(data, n));
    if (state == AnswerHead::State::Garbled) {
        ex.m_stopped = true;
        return 0;
    }
    if (state != AnswerHead::State::Complete) {
        return n;
    }
    ex.m_headDone = true;
    const std::uint32_t status = ex.m_head.Status();
    ex.m_outcome.status = status;
    if (ex.m_setup.mode == 0 && status == 200) {
        ex.m_onBodyStart();
        return n;
    }
    // Only the status is used: stop here, so that a body that never ends or a peer that
    // never closes costs nothing.
    ex.m_stopped = true;
    return 0;
}

std::size_t HttpExchange::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& ex = *static_cast<HttpExchange*>(self);
    const std::size_t n = size * count;
    ex.m_bytesReceived += n;
    std::vector<std::uint8_t>& received = ex.m_outcome.received;
    if (ex.m_setup.mode != 0 || !ex.m_headDone) {
        ex.m_stopped = true;
        return 0;
    }
    const std::size_t room = ex.m_setup.capacity - received.size();
    const std::size_t take = std::min(n, room);
    received.insert(received.end(), data, data + take);
    if (received.size() == ex.m_setup.capacity) {
        // Enough read: end the transfer here, whatever more the body holds.
        ex.m_stopped = true;
        return 0;
    }
    return n;
}

int HttpExchange::OnSocketOpened(void* watched, curl_socket_t socket, curlsocktype /*purpose*/) {
    static_cast<ConnectionSocket*>(watched)->fd = socket;
    return CURL_SOCKOPT_OK;
}

int HttpExchange::OnSocketClosed(void* watched, curl_socket_t socket) {
    auto& connection = *static_cast<ConnectionSocket*>(watched);
    if (connection.fd == socket) {
        connection.fd = CURL_SOCKET_BAD;
    }
    return ::close(socket);
}

} // namespace http
