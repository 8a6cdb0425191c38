#include "ProbeResponder.h"

#include "JunkDatagram.h"
#include "SimLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <type_traits>
#include <unistd.h>

namespace {

// Probes and replies share this length and the tag below, so Run tests with the same values that
// Reply writes.
constexpr std::size_t kDatagramSize = 16;
constexpr std::string_view kTag = "REPLY";

struct BehaviourName {
    ProbeResponder::Behaviour behaviour;
    std::string_view name;
};
// The names are repeated by hand in the error text of Take and in Usage; a new behaviour must be
// added there as well.
constexpr std::array<BehaviourName, 7> kBehaviours{{
    {ProbeResponder::Behaviour::Normal, "normal"},
    {ProbeResponder::Behaviour::Silent, "silent"},
    {ProbeResponder::Behaviour::WrongTag, "wrong-tag"},
    {ProbeResponder::Behaviour::Short, "short"},
    {ProbeResponder::Behaviour::Long, "long"},
    {ProbeResponder::Behaviour::OtherTypeFirst, "other-type-first"},
    {ProbeResponder::Behaviour::JunkBurst, "junk-burst"},
}};

// A number in decimal or with 0x in hex, within [0, max].
bool ParseNumber(std::string_view text, unsigned long max, unsigned long& value) {
    int base = 10;
    // "0x" alone is too short to count as a prefix; it is then read as decimal, stops at the "x"
    // and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up, so "12a" fails. A minus sign and an overflow fail in
    // from_chars.
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size() && value <= max;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        std::array<char, 3> digits{};
        std::snprintf(digits.data(), digits.size(), "%02x", b);
        text += digits.data();
    }
    return text.empty() ? "-" : text;
}

std::string Endpoint(const sockaddr_storage& address) {
    // Only IPv4 is written out; for another family the bytes would be read as the wrong structure.
    if (address.ss_family != AF_INET) {
        return "?";
    }
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &in.sin_addr, text.data(), text.size());
    return std::string(text.data()) + ":" + std::to_string(ntohs(in.sin_port));
}

std::string Address(const in_addr& address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &address, text.data(), text.size());
    return text.data();
}

long long Nanoseconds(const timespec& t) {
    // A wall clock of about 1.7e9 seconds gives 1.7e18, within the 9.2e18 of a long long.
    return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// When a datagram arrived, on the monotonic clock in whole milliseconds, which a test on the
// same machine can compare with its own steady clock. The kernel's stamp (wall clock) is
// taken rather than the time of the read: on a busy machine the read comes late, and a gap
// between two datagrams would then look shorter than it was.
std::string ArrivalMs(const std::optional<timespec>& stamp) {
    timespec monotonic{};
    timespec wall{};
    ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    ::clock_gettime(CLOCK_REALTIME, &wall);
    long long ns = Nanoseconds(monotonic);
    if (stamp) {
        // The stamp's age on the wall clock is taken off the monotonic time: read at 900000 ms
        // with a stamp 30 ms old, it gives 899970. If the wall clock was set back in between, the
        // age would be negative and is taken as 0.
        ns -= std::max(0LL, Nanoseconds(wall) - Nanoseconds(*stamp));
    }
    return std::to_string(ns / 1000000);
}

// "A.B.C.D:PORT".
std::optional<sockaddr_in> ParseEndpoint(std::string_view text) {
    const auto colon = text.rfind(':');
    unsigned long port = 0;
    if (colon == std::string_view::npos || !ParseNumber(text.substr(colon + 1), 65535, port)) {
        return std::nullopt;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Copied because inet_pton needs a terminated string, which a view into the argument does not
    // promise. Host names are refused; it takes only numbers with dots.
    const std::string host(text.substr(0, colon));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        return std::nullopt;
    }
    return address;
}

} // namespace

// Returns whether the option belongs to this side, not whether its value was good: a bad value
// gives true with `error` set, so the caller must look at both. An unknown option gives false and
// leaves `error` alone.
bool ProbeResponder::Options::Take(std::string_view arg, std::string& error) {
    const auto eq = arg.find('=');
    // Without "=", find gives npos and the key is the whole argument; the empty value then fails
    // in the number options.
    const std::string_view key = arg.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : arg.substr(eq + 1);
    // Sets `target` from the value; true, as the option is ours either way.
    const auto number = [&](unsigned long max, auto& target) {
        unsigned long n = 0;
        if (ParseNumber(value, max, n)) {
            // Each call's `max` must fit the target's type, or this cast would cut the number. On
            // a bad value the target keeps what it had.
            target = static_cast<std::remove_reference_t<decltype(target)>>(n);
        } else {
            error = std::string(key) + " wants a number up to " + std::to_string(max);
        }
        return true;
    };
    if (key == "--udp-port") {
        return number(65535, port);
    }
    if (key == "--unit-type") {
        return number(0xFF, unitType);
    }
    if (key == "--unit-version") {
        return number(0xFFFF, version);
    }
    if (key == "--reply-revision") {
        return number(0xFFFF, revision);
    }
    if (key == "--reply-delay-ms") {
        return number(60000, delayMs);
    }
    if (key == "--junk-count") {
        return number(1000, junkCount);
    }
    if (key == "--answer-after-ms") {
        return number(600000, answerAfterMs);
    }
    if (key == "--reply-repeat") {
        return number(100, replyRepeat);
    }
    if (key == "--restart-ms") {
        return number(600000, restartMs);
    }
    if (key == "--restart-delay-ms") {
        return number(600000, restartDelayMs);
    }
    if (key == "--version-after") {
        // Read into a plain number first, since versionAfter is optional: unset means that the
        // version stays, while 0 is a version like any other.
        std::uint16_t after = 0;
        number(0xFFFF, after);
        versionAfter = after;
        return true;
    }
    if (key == "--flood-every-ms") {
        // number returns true for bad values too, so the second test is what counts: a period of 0
        // would send without pause.
        if (number(10000, floodEveryMs) && floodEveryMs == 0) {
            error = "--flood-every-ms wants a number from 1";
        }
        return true;
    }
    if (key == "--flood-to") {
        floodTo = ParseEndpoint(value);
        if (!floodTo) {
            error = "--flood-to wants ADDRESS:PORT, e.g. 10.77.0.1:12104";
        }
        return true;
    }
    if (key != "--reply") {
        return false;
    }
    const auto* found = std::find_if(kBehaviours.begin(), kBehaviours.end(),
                                     [&](const BehaviourName& b) { return b.name == value; });
    if (found == kBehaviours.end()) {
        error = "--reply wants one of normal, silent, wrong-tag, short, long, "
                "other-type-first, junk-burst";
    } else {
        behaviour = found->behaviour;
    }
    return true;
}

// The defaults in brackets are plain text and must be kept in step with those of Options.
const char* ProbeResponder::Options::Usage() {
    return "discovery (UDP) side:\n"
           "  --udp-port=N          port to answer probes on (12103)\n"
           "  --unit-type=BYTE      unit type in replies (0x80; 0x81 a child unit)\n"
           "  --unit-version=WORD   version in replies (0x0130)\n"
           "  --reply-revision=WORD revision in replies (0x0100)\n"
           "  --reply-delay-ms=N    wait before answering each probe (0)\n"
           "  --answer-after-ms=N   leave probes unanswered for N ms after the start (0)\n"
           "  --reply-repeat=N      send each reply N times (1)\n"
           "  --reply=MODE          normal | silent | wrong-tag | short (15 bytes) |\n"
           "                        long (17 bytes) | other-type-first | junk-burst\n"
           "  --junk-count=N        junk datagrams before the reply in junk-burst (8)\n"
           "  --flood-to=ADDR:PORT  also send a junk datagram there every period\n"
           "  --flood-every-ms=N    the flood's period (2)\n"
           "  --restart-delay-ms=N  after a whole payload, answer with the old version for\n"
           "                        N ms before the restart (0)\n"
           "  --restart-ms=N        after a whole payload, leave probes unanswered for N ms\n"
           "  --version-after=WORD  after a whole payload, the version in replies\n";
}

ProbeResponder::ProbeResponder(const Options& options, SimLog& log)
    : m_options(options), m_log(log) {}

ProbeResponder::~ProbeResponder() {
    Stop();
}

bool ProbeResponder::Start() {
    m_wake.Reset(::eventfd(0, EFD_CLOEXEC));
    m_socket.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_options.port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    const int on = 1;
    if (!m_wake.Valid() || !m_socket.Valid() ||
        ::setsockopt(m_socket.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        ::setsockopt(m_socket.Get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0 ||
        ::bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        m_log.Event("error", {{"side", "udp"}, {"reason", std::strerror(errno)}});
        return false;
    }
    m_started = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { Run(); });
    m_log.Event("listening", {{"side", "udp"}, {"port", std::to_string(m_options.port)}});
    if (m_options.floodTo) {
        m_flood = std::make_unique<JunkFlood>(*m_options.floodTo, m_options.floodEveryMs, m_log);
        return m_flood->Start();
    }
    return true;
}

void ProbeResponder::Stop() {
    if (m_flood) {
        m_flood->Stop();
    }
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake.Get(), &one, sizeof one);
        m_thread.join();
    }
}

bool ProbeResponder::Pause(int ms) const {
    pollfd wake{m_wake.Get(), POLLIN, 0};
    return ::poll(&wake, 1, ms) == 0;
}

void ProbeResponder::Run() {
    std::array<std::uint8_t, 2048> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{{{m_wake.Get(), POLLIN, 0}, {m_socket.Get(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[1].revents & POLLIN) == 0) {
            continue;
        }
        sockaddr_storage peer{};
        iovec io{buffer.data(), buffer.size()};
        alignas(cmsghdr)
            std::array<std::uint8_t, CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec))>
                control{};
        msghdr message{};
        message.msg_name = &peer;
        message.msg_namelen = sizeof peer;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t n = ::recvmsg(m_socket.Get(), &message, MSG_TRUNC);
        if (n < 0) {
            continue;
        }
        std::string destination = "?";
        std::optional<timespec> arrived;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                destination = Address(info.ipi_addr);
            } else if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                arrived = stamp;
            }
        }
        const std::size_t length = static_cast<std::size_t>(n);
        const std::span<const std::uint8_t> bytes(buffer.data(), std::min(length, buffer.size()));
        m_log.Event("received", {{"from", Endpoint(peer)},
                                 {"to", destination},
                                 {"len", std::to_string(length)},
                                 {"bytes", Hex(bytes)},
                                 {"time-ms", ArrivalMs(arrived)}});
        if (length == kDatagramSize && std::equal(kTag.begin(), kTag.end(), bytes.begin())) {
            Answer(peer, message.msg_namelen);
        } else {
            m_log.Event("ignored", {{"from", Endpoint(peer)}, {"reason", "not-a-probe"}});
        }
    }
}

// Layout: tag in bytes 0 to 4, revision in 5 and 6, unit type in 7, version in 8 and 9, zeros to
// the end. Words go high byte first, so version 0x0130 becomes 01 30. The type is a parameter
// because OtherTypeFirst also needs a reply of another type.
std::vector<std::uint8_t> ProbeResponder::Reply(int unitType) const {
    std::vector<std::uint8_t> reply(kDatagramSize, 0x00);
    std::copy(kTag.begin(), kTag.end(), reply.begin());
    reply[5] = static_cast<std::uint8_t>(m_options.revision >> 8);
    reply[6] = static_cast<std::uint8_t>(m_options.revision & 0xFF);
    reply[7] = static_cast<std::uint8_t>(unitType);
    // Asked for once, so both bytes come from the same version even if the restart moment passes
    // in between.
    const std::uint16_t version = Version();
    reply[8] = static_cast<std::uint8_t>(version >> 8);
    reply[9] = static_cast<std::uint8_t>(version & 0xFF);
    return reply;
}

void ProbeResponder::Restart() {
    // With neither option given, a payload changes nothing.
    if (m_options.restartMs == 0 && !m_options.versionAfter) {
        return;
    }
    // Lies in the future when a delay is set. A further call replaces the moment and so starts the
    // sequence again.
    m_restartedAtMs.store(NowMs() + m_options.restartDelayMs, std::memory_order_release);
    std::array<char, 8> version{};
    std::snprintf(version.data(), version.size(), "0x%04x",
                  static_cast<unsigned>(m_options.versionAfter.value_or(m_options.version)));
    m_log.Event("restarting", {{"ms", std::to_string(m_options.restartMs)},
                               {"version", version.data()},
                               {"after-ms", std::to_string(m_options.restartDelayMs)}});
}

std::int64_t ProbeResponder::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ProbeResponder::Restarted() const {
    const std::int64_t at = m_restartedAtMs.load(std::memory_order_acquire);
    // A negative moment means that no restart was asked for.
    return at >= 0 && NowMs() >= at;
}

// Silence lasts from the stored moment for restartMs. With a payload at 10000 ms, a delay of 500
// and a restart of 3000, the old version is answered until 10500, nothing until 13500, and the new
// version after that.
bool ProbeResponder::Restarting() const {
    const std::int64_t at = m_restartedAtMs.load(std::memory_order_acquire);
    return Restarted() && NowMs() - at < m_options.restartMs;
}

std::uint16_t ProbeResponder::Version() const {
    // The version changes at the stored moment, but stays hidden while Restarting keeps the unit
    // silent.
    return Restarted() && m_options.versionAfter ? *m_options.versionAfter : m_options.version;
}

bool ProbeResponder::TooEarly() const {
    return std::chrono::steady_clock::now() - m_started <
           std::chrono::milliseconds(m_options.answerAfterMs);
}

void ProbeResponder::Answer(const sockaddr_storage& peer, socklen_t peerLength) {
    if (TooEarly()) {
        m_log.Event("unanswered", {{"to", Endpoint(peer)}, {"reason", "not-yet"}});
        return;
    }
    if (Restarting()) {
        m_log.Event("unanswered", {{"to", Endpoint(peer)}, {"reason", "restarting"}});
        return;
    }
    // This blocks the only receiving thread, so probes that arrive meanwhile wait in the socket
    // and are each delayed in turn.
    if (m_options.delayMs > 0 && !Pause(m_options.delayMs)) {
        return;
    }
    // Built after the delay, so it has the version that holds when it is sent.
    std::vector<std::uint8_t> reply = Reply(m_options.unitType);
    switch (m_options.behaviour) {
    case Behaviour::Normal:
        break;
    case Behaviour::Silent:
        m_log.Event("unanswered", {{"to", Endpoint(peer)}, {"reason", "silent"}});
        return;
    case Behaviour::WrongTag:
        // Turns "REPLY" into "REPLI" at full length, so that only the tag is wrong.
        reply[4] = 'I';
        break;
    case Behaviour::Short:
        reply.pop_back();
        break;
    case Behaviour::Long:
        reply.push_back(0x00);
        break;
    case Behaviour::OtherTypeFirst:
        // The extra reply is well formed and goes first; the unit's own follows below. A type
        // other than 0x80 is paired with 0x80.
        Send("other-type", Reply(m_options.unitType == 0x80 ? 0x81 : 0x80), peer, peerLength);
        break;
    case Behaviour::JunkBurst:
        for (int i = 0; i < m_options.junkCount; ++i) {
            // Each burst starts at index 0: a count of 8 gives lengths 0, 1, 5, 16, 17, 64, 0 and
            // 1.
            Send("junk", JunkDatagram(i), peer, peerLength);
        }
        break;
    }
    // Repeats altered replies too, but not the junk or the other type; 0 sends no reply at all.
    for (int i = 0; i < m_options.replyRepeat; ++i) {
        Send("reply", reply, peer, peerLength);
    }
}

void ProbeResponder::Send(std::string_view kind, std::span<const std::uint8_t> datagram,
                          const sockaddr_storage& peer, socklen_t peerLength) {
    const ssize_t n = ::sendto(m_socket.Get(), datagram.data(), datagram.size(), 0,
                               reinterpret_cast<const sockaddr*>(&peer), peerLength);
    m_log.Event(
        "sent",
        {{"kind", std::string(kind)},
         {"to", Endpoint(peer)},
         {"len", std::to_string(datagram.size())},
         {"bytes", Hex(datagram)},
         {"result", n == static_cast<ssize_t>(datagram.size()) ? "ok" : std::strerror(errno)}});
}
