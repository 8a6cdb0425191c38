#include "HttpUnit.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxHead = std::size_t{16} * 1024;
constexpr std::size_t kMaxBody = std::size_t{1024} * 1024;
constexpr int kAnyKey = -1;
constexpr int kQueryKey = -2;

// Log values carry no blanks: those and other odd bytes are written as %XX.
std::string LogValue(std::string_view value) {
    std::string out;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // The percent sign is escaped too, so that a %XX in the log can only be an escape: a blank
        // becomes %20 and "%" becomes %25.
        if (u <= 0x20 || u >= 0x7F || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    // An empty value becomes "-", so that "key=" is still followed by something.
    return out.empty() ? "-" : out;
}

std::string Reason(unsigned status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The bytes count from 0 to 255 and start again, so byte 299 of a body is 43.
        body[i] = static_cast<char>(i & 0xFF);
    }
    return body;
}

// The Host header the unit expects: the address (and port, unless 80) it was reached on.
std::string LocalHost(int fd) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // The listener is bound to all addresses; only the accepted socket knows which one the client
    // used. On failure the result is empty.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    const unsigned port = ntohs(local.sin_port);
    return port == 80 ? std::string(text) : std::string(text) + ":" + std::to_string(port);
}

std::string Peer(int fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    char text[INET_ADDRSTRLEN] = {};
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    }
    return text;
}

} // namespace

// Carries one request through its thread: ReadRequest fills head, body and parsed, Serve adds the
// verdict. When ReadRequest returns true, parsed is set, so the later steps dereference it without
// a test.
struct HttpUnit::Request {
    std::string head;
    std::string body;
    std::optional<RequestHead> parsed;
    UpdateReceiver::Verdict verdict;
};

HttpUnit::HttpUnit(HttpUnitConfig config, SimLog& log) : m_config(std::move(config)), m_log(log) {}

HttpUnit::~HttpUnit() {
    // A std::thread destroyed while joinable ends the process, so the threads are joined here if
    // Stop was not called before.
    Stop();
}

bool HttpUnit::Start(std::string& error) {
    // Comes first, as each thread started later polls this pipe. When a later step fails, the
    // descriptors stay in their members until Stop closes them.
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        error = "pipe: " + std::string(std::strerror(errno));
        return false;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets the simulator bind again at once while connections of an earlier run are
    // still in TIME_WAIT.
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_config.port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (m_listen < 0 || ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 64) != 0) {
        error =
            "cannot listen on port " + std::to_string(m_config.port) + ": " + std::strerror(errno);
        return false;
    }
    // Started last, since the thread reads m_listen and m_stop without a lock. The port already
    // listens when http-ready is logged, so a client may connect on seeing that line.
    m_acceptor = std::thread([this] { AcceptLoop(); });
    Log("http-ready port=" + std::to_string(m_config.port));
    return true;
}

void HttpUnit::Stop() {
    // The byte is not read by anyone, so the pipe stays readable and wakes all waiting threads,
    // not just the first. A second Stop finds -1 here and no threads to join.
    if (m_stop[1] >= 0) {
        const char byte = 1;
        // The acceptor waits for this byte: a write cut by a signal is made again.
        while (::write(m_stop[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    // The acceptor goes first: it alone adds to m_connections, so after this join the list can be
    // walked without a lock.
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    for (const auto& c : m_connections) {
        c->thread.join();
    }
    m_connections.clear();
    // Closed only after the joins; a number closed earlier could be reused by the system while a
    // thread still polls it.
    for (int* fd : {&m_listen, &m_stop[0], &m_stop[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

bool HttpUnit::WaitFor(int fd, short events, int timeoutMs) {
    pollfd fds[2] = {{fd, events, 0}, {m_stop[0], POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Stop wins when both descriptors are ready. Errors and hang-ups on `fd` count as ready
        // too, so that the caller's recv or send reports them.
        return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }
}

bool HttpUnit::Stopping(int timeoutMs) {
    pollfd stop{m_stop[0], POLLIN, 0};
    int n = 0;
    while ((n = ::poll(&stop, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    // Only a timeout gives 0; a failed poll therefore counts as stopping. A signal starts the
    // whole wait again.
    return n != 0;
}

void HttpUnit::AcceptLoop() {
    int next = 0;
    while (WaitFor(m_listen, POLLIN, -1)) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Finished threads are collected only here and in Stop, so one may linger until the next
        // client comes. The join is short, as setting `done` is the last thing the thread does.
        std::erase_if(m_connections, [](const std::unique_ptr<Connection>& c) {
            if (!c->done.load(std::memory_order_acquire)) {
                return false;
            }
            c->thread.join();
            return true;
        });
        auto connection = std::make_unique<Connection>();
        Connection& c = *connection;
        const int id = ++next;
        const auto accepted = std::chrono::steady_clock::now();
        // The reference to the Connection stays valid when the unique_ptr moves into the list,
        // because the object itself stays on the heap, and it is erased only after `done` is set
        // and the thread joined.
        c.thread = std::thread([this, fd, id, accepted, &c] {
            Serve(fd, id, accepted);
            ::close(fd);
            c.done.store(true, std::memory_order_release);
        });
        m_connections.push_back(std::move(connection));
    }
}

void HttpUnit::Serve(int fd, int id, std::chrono::steady_clock::time_point acceptedAt) {
    Request request;
    if (!ReadRequest(fd, id, request)) {
        return;
    }
    const RequestHead& head = *request.parsed;
    const auto& verdict = request.verdict;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(request.body.data());
    bool hang = false;
    const HttpAction* action = nullptr;
    std::optional<std::string> sha;
    std::chrono::microseconds took{};
    {
        // Judged, scripted and kept in one step, as connections may overlap.
        const std::lock_guard lock(m_stateMutex);
        request.verdict = m_receiver.Check(head, LocalHost(fd), {bytes, request.body.size()});
        action = Script(verdict, hang);
        const HttpAction plain{};
        const HttpAction& a = action != nullptr ? *action : plain;
        const bool takes = !hang && !a.close && !a.garbage && !a.garbled && !a.cutHead && !a.cut &&
                           (a.status == 200 || a.status == 204 || a.endless);
        if (verdict.kind == UpdateReceiver::Verdict::Ok && takes) {
            sha = m_receiver.Store(verdict.block, {bytes, request.body.size()});
            if (verdict.block == 0) {
                m_payloadStart = acceptedAt;
            }
            took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - m_payloadStart);
        }
    }
    LogRequest(fd, id, request);
    if (sha) {
        Log("http-payload blocks=32 sha256=" + *sha + " us=" + std::to_string(took.count()));
        if (m_onPayload) {
            m_onPayload();
        }
    }
    if (hang) {
        Log("http-answer conn=" + std::to_string(id) + " block=" + std::to_string(verdict.block) +
            " action=hang");
        WaitForClose(fd, id);
        return;
    }
    Answer(fd, id, request, action);
}

void HttpUnit::LogRequest(int fd, int id, const Request& request) {
    const RequestHead& head = *request.parsed;
    const UpdateReceiver::Verdict& verdict = request.verdict;
    std::string line = "http-request conn=" + std::to_string(id) + " peer=" + Peer(fd) +
                       " method=" + LogValue(head.method) + " target=" + LogValue(head.target) +
                       " version=" + LogValue(head.version) + " headers=";
    for (std::size_t i = 0; i < head.headers.size(); ++i) {
        line += (i > 0 ? "," : "") + LogValue(head.headers[i].first);
    }
    for (const char* name : {"Host", "User-Agent", "Content-Type", "Content-Length"}) {
        const auto values = head.Values(name);
        std::string key(name);
        std::ranges::transform(key, key.begin(),
                               [](char c) { return static_cast<char>(std::tolower(c)); });
        line += " " + key + "=" + LogValue(values.empty() ? "" : values.front());
    }
    line +=
        " body=" + std::to_string(request.body.size()) + " block=" + std::to_string(verdict.block);
    static constexpr const char* kKinds[] = {"ok", "repeat", "bad", "query"};
    line += std::string(" verdict=") + kKinds[verdict.kind];
    if (!verdict.reason.empty()) {
        line += " reason=" + LogValue(verdict.reason);
    }
    Log(line);
}

bool HttpUnit::ReadRequest(int fd, int id, Request& request) {
    std::string data;
    std::size_t end = std::string::npos;
    char chunk[16 * 1024];
    // The whole of `data` is searched each time, because the blank line may be split between two
    // reads.
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHead) {
            Log("http-drop conn=" + std::to_string(id) + " reason=head-too-large");
            return false;
        }
        if (!WaitFor(fd, POLLIN, -1)) {
            return false;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means that the client closed its side, negative an error; both end the request
        // before its head was complete.
        if (n <= 0) {
            Log("http-drop conn=" + std::to_string(id) +
                " reason=" + (data.empty() ? "empty" : "incomplete"));
            return false;
        }
        data.append(chunk, static_cast<std::size_t>(n));
    }
    request.head = data.substr(0, end);
    // The read that completed the head may hold the start of the body, so what follows the four
    // bytes of the blank line is kept.
    request.body = data.substr(end + 4);
    request.parsed = ParseRequestHead(request.head);
    if (!request.parsed) {
        Log("http-drop conn=" + std::to_string(id) + " reason=malformed-head");
        // Answered here because a verdict needs a parsed head; the script has no say in this case.
        SendAll(fd, "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        return false;
    }
    // The body is as long as Content-Length says; without one, or with a wild one, none
    // is read and the request is judged on what it has.
    const std::size_t length = request.parsed->BodyLength(kMaxBody);
    while (request.body.size() < length) {
        if (!WaitFor(fd, POLLIN, -1)) {
            return false;
        }
        // Asks for no more than is missing: with length 1500 and 500 bytes here, at most 1000.
        const ssize_t n =
            ::recv(fd, chunk, std::min(sizeof chunk, length - request.body.size()), 0);
        if (n <= 0) {
            // A body cut short by the client is not dropped; it goes on to the receiver at the
            // length it has.
            break;
        }
        request.body.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

const HttpAction* HttpUnit::Script(const UpdateReceiver::Verdict& verdict, bool& hang) {
    if (verdict.kind == UpdateReceiver::Verdict::Bad) {
        return nullptr;
    }
    const HttpAction* action = nullptr;
    int key = kAnyKey;
    if (verdict.kind == UpdateReceiver::Verdict::Query) {
        key = kQueryKey;
        action = m_config.query ? &*m_config.query : nullptr;
    } else if (const auto it = m_config.blocks.find(verdict.block); it != m_config.blocks.end()) {
        action = &it->second;
        key = verdict.block;
    } else if (m_config.everyRequest) {
        action = &*m_config.everyRequest;
    }
    if (action != nullptr && m_hangsDone[key] < action->hang) {
        ++m_hangsDone[key];
        hang = true;
    }
    return action;
}

void HttpUnit::Answer(int fd, int id, const Request& request, const HttpAction* action) {
    HttpAction a;
    if (action != nullptr) {
        a = *action;
    } else if (request.verdict.kind == UpdateReceiver::Verdict::Bad ||
               request.verdict.kind == UpdateReceiver::Verdict::Query) {
        a.status = 400;
    }
    if (a.delayMs > 0 && Stopping(a.delayMs)) {
        return;
    }
    std::string what = "status";
    std::string answer;
    if (a.close) {
        what = "close";
    } else if (a.garbage) {
        what = "garbage";
        answer = "ZEL UNIT READY\r\n\r\n";
    } else if (a.garbled) {
        // libcurl takes any line that begins "HTTP/" for a status of 200.
        what = "garbled";
        answer = "HTTP/x.x 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (a.cutHead) {
        what = "cut-head";
        answer = "HTTP/1.0 " + std::to_string(a.status) + " " + Reason(a.status) + "\r\n";
    } else if (a.endless) {
        what = "endless";
    } else {
        const std::size_t announced = a.cut ? std::max<std::size_t>(a.body, 1024) : a.body;
        answer = std::string(a.keepAlive == 11 ? "HTTP/1.1 " : "HTTP/1.0 ") +
                 std::to_string(a.status) + " " + Reason(a.status) + "\r\n";
        if (a.status != 204) {
            answer += "Content-Length: " + std::to_string(announced) + "\r\n";
        }
        if (a.keepAlive == 0) {
            answer += "Connection: close\r\n";
        } else if (a.keepAlive == 10) {
            answer += "Connection: keep-alive\r\n";
        }
        answer += "\r\n";
        answer += Body(a.cut ? announced / 2 : a.status == 204 ? 0 : a.body);
        if (a.cut) {
            what = "cut";
        } else if (a.slowMs > 0) {
            what = "slow";
        }
    }
    std::string line = "http-answer conn=" + std::to_string(id) +
                       " block=" + std::to_string(request.verdict.block) + " action=" + what;
    if (what == "status" || what == "slow" || what == "cut" || what == "cut-head") {
        line += " status=" + std::to_string(a.status);
    }
    const bool plain = what == "status" || what == "slow" || what == "cut";
    if (a.keepAlive != 0 && plain) {
        line += a.keepAlive == 10 ? " keep-alive=1.0" : " keep-alive=1.1";
    }
    Log(line);
    if (a.endless) {
        AnswerEndless(fd, id);
        return;
    }
    if (a.slowMs > 0) {
        for (const char c : answer) {
            if (Stopping(a.slowMs) || !SendAll(fd, std::string_view(&c, 1))) {
                return;
            }
        }
    } else {
        SendAll(fd, answer);
    }
    if (a.keepAlive != 0 && plain && !a.cut) {
        // As a server that keeps connections: the client decides when this one ends.
        WaitForClose(fd, id);
        return;
    }
    ::shutdown(fd, SHUT_WR);
}

void HttpUnit::AnswerEndless(int fd, int id) {
    // Without a Content-Length, only the closing of the connection can end the body.
    if (!SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")) {
        return;
    }
    // 16 KiB is a multiple of 256, so the counting pattern runs on unbroken from one chunk to the
    // next.
    const std::string chunk = Body(std::size_t{16} * 1024);
    while (SendAll(fd, chunk)) {
    }
    Log("http-gone conn=" + std::to_string(id));
}

void HttpUnit::WaitForClose(int fd, int id) {
    char sink[4096];
    while (WaitFor(fd, POLLIN, -1)) {
        if (const ssize_t n = ::recv(fd, sink, sizeof sink, 0); n <= 0) {
            Log("http-gone conn=" + std::to_string(id) + " how=" + (n == 0 ? "closed" : "reset"));
            return;
        }
    }
}

bool HttpUnit::SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        if (!WaitFor(fd, POLLOUT, -1)) {
            return false;
        }
        // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE; MSG_DONTWAIT
        // keeps the wait in WaitFor, where Stop can end it.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // A send may take only part of the data; the rest goes in the next round.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void HttpUnit::Log(const std::string& line) {
    m_log.Line(line);
}
