/*
 * Binds one IPv4 UDP socket and exchanges datagrams on it; addresses and ports are in host order
 * for callers and swapped at the socket calls. A failed constructor shows only as m_fd being -1,
 * and Receive then returns nothing without waiting. ReceiveAll repeats Receive until one wait
 * brings nothing.
 */
#include "support/UdpPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltest {

std::uint32_t Ipv4(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

UdpPeer::UdpPeer(std::uint32_t address, std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return;
    }
    // IP_PKTINFO makes the kernel attach the destination address that Receive reads; without
    // SO_BROADCAST, sending to a broadcast address fails.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(m_fd);
        // Marks the socket as not open, so the destructor does not close the descriptor a second
        // time.
        m_fd = -1;
    }
}

UdpPeer::~UdpPeer() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool UdpPeer::SendTo(std::span<const std::uint8_t> bytes, std::uint32_t address,
                     std::uint16_t port) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(bytes.size());
}

std::optional<UdpPeer::Datagram> UdpPeer::Receive(std::chrono::milliseconds timeout) const {
    pollfd p{m_fd, POLLIN, 0};
    if (m_fd < 0 || ::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 64> buffer{};
    sockaddr_in from{};
    iovec io{buffer.data(), buffer.size()};
    // Aligned for cmsghdr, because the CMSG macros read headers in place.
    alignas(cmsghdr) std::array<std::uint8_t, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    // MSG_TRUNC returns the datagram's real size: 100 bytes sent give length 100 and 64 stored.
    // MSG_DONTWAIT keeps the call from blocking past the timeout if the datagram poll saw is gone.
    const ssize_t n = ::recvmsg(m_fd, &message, MSG_TRUNC | MSG_DONTWAIT);
    if (n < 0) {
        return std::nullopt;
    }
    Datagram d;
    d.length = static_cast<std::size_t>(n);
    d.bytes.assign(buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(std::min(d.length, buffer.size())));
    d.from = ntohl(from.sin_addr.s_addr);
    d.fromPort = ntohs(from.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            // Copied out, as CMSG_DATA need not be aligned for in_pktinfo.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            d.to = ntohl(info.ipi_addr.s_addr);
        }
    }
    return d;
}

std::vector<UdpPeer::Datagram> UdpPeer::ReceiveAll(std::chrono::milliseconds quiet) const {
    std::vector<Datagram> all;
    // Each datagram starts a fresh wait, so the total can exceed `quiet`.
    while (auto d = Receive(quiet)) {
        all.push_back(std::move(*d));
    }
    return all;
}

} // namespace zeltest
