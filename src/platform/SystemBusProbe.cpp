/*
 * Finds out within a time limit whether a daemon responds on the system bus socket. ProbeSystemBus
 * takes the address from the environment or the default, has LocalBusSocket reduce it to a socket
 * name, connects without blocking, sends the opening authentication line and waits for something
 * to come back. The content of the answer is not read, and the connection is closed straight
 * afterwards.
 */
#include "platform/SystemBusProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kDefaultAddress = "unix:path=/var/run/dbus/system_bus_socket";

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A value of a D-Bus address, its %XX escapes undone.
std::optional<std::string> Unescape(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        // Both digits must be there: "%2" fails, while "%2f" gives 2 * 16 + 15 = 47, a slash.
        if (i + 2 >= value.size() || HexValue(value[i + 1]) < 0 || HexValue(value[i + 2]) < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
        i += 2;
    }
    return out;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool Ready(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounding up keeps a last fraction of a millisecond from becoming 0 and ending the wait
        // early. The time left is worked out anew on each pass, so an interrupted poll does not
        // extend the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

// The daemon's first answer: authentication as the user the kernel says we are.
std::string AuthRequest() {
    // EXTERNAL takes the user number as the hex of its decimal digits: 1000 becomes 31303030. The
    // protocol wants a zero byte ahead of the first command.
    const std::string uid = std::to_string(::getuid());
    std::string hex;
    for (const char c : uid) {
        constexpr const char* kDigits = "0123456789abcdef";
        hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
}

} // namespace

std::optional<std::string> LocalBusSocket(const std::string& address) {
    const std::string entry = address.substr(0, address.find(';'));
    const std::string transport = "unix:";
    if (entry.rfind(transport, 0) != 0) {
        return std::nullopt;
    }
    std::size_t at = transport.size();
    while (at < entry.size()) {
        const std::size_t end = std::min(entry.find(',', at), entry.size());
        const std::string pair = entry.substr(at, end - at);
        const std::size_t eq = pair.find('=');
        // After the last pair this lies past the end of the entry, which ends the loop. In
        // unix:guid=ab,path=/run/x the guid pair is passed over and /run/x returned.
        at = end + 1;
        if (eq == std::string::npos) {
            return std::nullopt;
        }
        const std::string key = pair.substr(0, eq);
        auto value = Unescape(pair.substr(eq + 1));
        if (!value || value->empty()) {
            return std::nullopt;
        }
        if (key == "path") {
            return value;
        }
        if (key == "abstract") {
            return std::string(1, '\0') + *value;
        }
    }
    return std::nullopt;
}

SystemBusProbe ProbeSystemBus(std::chrono::milliseconds wait) {
    const char* set = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const auto path = LocalBusSocket(set != nullptr && set[0] != '\0' ? set : kDefaultAddress);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // A name that would fill sun_path completely is refused too, as a path needs one more byte for
    // its terminating zero.
    if (!path || path->size() >= sizeof where.sun_path) {
        return {};
    }
    std::memcpy(where.sun_path, path->data(), path->size());
    // A path counts its terminating zero; an abstract name must not, because there each byte
    // within the length belongs to the name. A path of 31 bytes adds 32, an abstract name of 4
    // bytes adds 4.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path->size() +
                                               ((*path)[0] == '\0' ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return {};
    }
    // One deadline covers both waits below, so together they stay within the limit.
    const auto deadline = Clock::now() + wait;
    SystemBusProbe probe;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        // A daemon whose queue of connections is full takes none: that is silence too.
        const std::string request = AuthRequest();
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE. A
        // failed or short send counts as silence as well.
        const bool silent = !Ready(fd, POLLOUT, deadline) ||
                            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                                static_cast<ssize_t>(request.size()) ||
                            !Ready(fd, POLLIN, deadline);
        probe.state = silent ? SystemBusProbe::State::Silent : SystemBusProbe::State::Answers;
    } else {
        // An abstract name is shown with @ in place of its zero byte, which would not print.
        const std::string name = (*path)[0] == '\0' ? "@" + path->substr(1) : *path;
        probe.state = SystemBusProbe::State::Absent;
        probe.detail = name + ": " + std::strerror(errno);
    }
    ::close(fd);
    return probe;
}

} // namespace platform
