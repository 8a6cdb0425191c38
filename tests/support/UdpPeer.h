#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QtGlobal>

namespace zeltest {

// "10.77.0.2" as a host-order address (0 for bad text).
std::uint32_t Ipv4(const std::string& text);

// A test's own UDP socket on the program side: a stand-in unit on loopback, or a
// squatter on the finder's port. Receives report where a datagram was sent to.
class UdpPeer {
public:
    struct Datagram {
        std::vector<std::uint8_t> bytes; // cut at 64
        std::size_t length = 0;          // the full length
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        std::uint32_t to = 0;
    };

    UdpPeer(std::uint32_t address, std::uint16_t port);
    ~UdpPeer();
    Q_DISABLE_COPY_MOVE(UdpPeer)

    bool IsOpen() const { return m_fd >= 0; }
    bool SendTo(std::span<const std::uint8_t> bytes, std::uint32_t address,
                std::uint16_t port) const;
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout) const;
    // Everything queued, waiting up to `quiet` for each next datagram.
    std::vector<Datagram> ReceiveAll(std::chrono::milliseconds quiet) const;

private:
    int m_fd = -1;
};

} // namespace zeltest
