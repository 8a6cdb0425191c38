#include "discovery/FinderSocket.h"

#include "platform/PollUntil.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

FinderSocket::FinderSocket(std::uint16_t localPort)
    : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
      m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!m_socket.Valid()) {
        m_openError = errno;
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(localPort);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // An unbound socket would send from a port the system picks, where no reply
        // comes; the search must come to nothing instead.
        m_openError = errno;
        m_socket.Reset();
        return;
    }
    const int on = 1;
    ::setsockopt(m_socket.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

ssize_t FinderSocket::SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                             std::uint16_t port) const {
    if (!m_socket.Valid()) {
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    return ::sendto(m_socket.Get(), datagram.data(), datagram.size(), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

ssize_t FinderSocket::ReceiveFrom(std::span<std::uint8_t> buffer, std::uint32_t& sender) const {
    if (!m_socket.Valid()) {
        return -1;
    }
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC reports a longer datagram's real length, so it cannot pass for a fit.
    const ssize_t n = ::recvfrom(m_socket.Get(), buffer.data(), buffer.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0 || from.sin_family != AF_INET) {
        return -1;
    }
    sender = ntohl(from.sin_addr.s_addr);
    return n;
}

void FinderSocket::Wait(std::chrono::milliseconds limit, bool forDatagram) const {
    // poll skips negative descriptors, so without a socket or a wake-up it just sleeps.
    pollfd fds[2] = {{m_wake.Get(), POLLIN, 0}, {forDatagram ? m_socket.Get() : -1, POLLIN, 0}};
    platform::PollUntil(fds, platform::Clock::now() + limit);
}

void FinderSocket::Wake() const {
    if (m_wake.Valid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake.Get(), &one, sizeof one);
    }
}

void FinderSocket::ClearWake() const {
    if (m_wake.Valid()) {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake.Get(), &value, sizeof value);
    }
}
