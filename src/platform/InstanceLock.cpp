#include "platform/InstanceLock.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace platform {

namespace {

// The holder of a name that is bound but not yet listened on, or that has just been let
// go, is asked again this often before the lock counts as held by someone unknown.
constexpr int kAttempts = 3;
constexpr auto kBetweenAttempts = std::chrono::milliseconds(5);

struct Address {
    sockaddr_un address{};
    socklen_t length = 0;
};

// The abstract name: a NUL, then the name, without a terminating NUL.
std::optional<Address> AbstractAddress(const std::string& name) {
    Address a;
    a.address.sun_family = AF_UNIX;
    if (name.empty() || name.size() + 1 > sizeof a.address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(a.address.sun_path + 1, name.data(), name.size());
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return a;
}

int UnixSocket(int flags) {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return {};
    }
    return entry.pw_name;
}

enum class Asked { Told, Busy, Refused };

// Connects to the holder without waiting: a full queue (EAGAIN) is no reason to block.
Asked AskHolder(const Address& a, std::optional<InstanceLock::Holder>& holder) {
    const UniqueFd socket(UnixSocket(SOCK_NONBLOCK));
    if (!socket.Valid()) {
        return Asked::Busy;
    }
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
            holder = InstanceLock::Holder{peer.uid, peer.pid, UserName(peer.uid)};
        }
        return Asked::Told;
    }
    return errno == ECONNREFUSED ? Asked::Refused : Asked::Busy;
}

QString ErrorText(int error, const TerminalText& text) {
    switch (error) {
    case EMFILE:
    case ENFILE:
        return text.Tr(Text::LockErrorTooManyFiles);
    case ENOMEM:
    case ENOBUFS:
        return text.Tr(Text::LockErrorNoMemory);
    case EACCES:
    case EPERM:
        return text.Tr(Text::LockErrorNotPermitted);
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
        return text.Tr(Text::LockErrorNoUnixSockets);
    default:
        break;
    }
    const char* name = ::strerrorname_np(error);
    return text.Tr(Text::LockErrorNumber)
        .arg(name != nullptr ? QString::fromLatin1(name) : QString::number(error));
}

} // namespace

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    Result result;
    const auto address = AbstractAddress(name);
    if (!address) {
        result.problem = {Problem::Call::Bind, EINVAL};
        return result;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(kBetweenAttempts);
        }
        UniqueFd socket(UnixSocket(0));
        if (!socket.Valid()) {
            result.problem = {Problem::Call::Socket, errno};
            return result;
        }
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address->address),
                   address->length) == 0) {
            // The bound name alone is the lock; listening only lets a second copy learn who
            // holds it, so a failure here leaves the lock taken. The queue is never
            // accepted from: each copy turned away leaves one entry until this one ends.
            ::listen(socket.Get(), SOMAXCONN);
            result.outcome = Outcome::Acquired;
            result.lock = std::unique_ptr<InstanceLock>(new InstanceLock(std::move(socket)));
            return result;
        }
        const int error = errno;
        socket.Reset();
        if (error != EADDRINUSE) {
            result.problem = {Problem::Call::Bind, error};
            return result;
        }
        result.outcome = Outcome::HeldElsewhere;
        if (AskHolder(*address, result.holder) != Asked::Refused) {
            return result;
        }
    }
    return result;
}

QString InstanceLock::UnavailableText(const Problem& problem, const TerminalText& text) {
    const Text call =
        problem.call == Problem::Call::Socket ? Text::LockNoSocket : Text::LockNameNotBound;
    return text.Tr(Text::LockUnavailable).arg(text.Tr(call).arg(ErrorText(problem.error, text)));
}

} // namespace platform
