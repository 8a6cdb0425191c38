#pragma once

#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <sys/types.h>

#include <QtGlobal>

// The finder's UDP socket: non-blocking, bound to one port on every local address, with
// broadcast permission, plus a wake-up that cuts any wait short. When the port cannot be
// bound the socket is closed, so every send fails instead of going out from a port the
// system picks.
class FinderSocket {
public:
    explicit FinderSocket(std::uint16_t localPort);
    ~FinderSocket() = default;
    Q_DISABLE_COPY_MOVE(FinderSocket)

    bool IsOpen() const { return m_socket.Valid(); }
    // Why the socket could not be opened or bound (an errno value); 0 when it was.
    // EADDRINUSE: another program holds the port.
    int OpenError() const { return m_openError; }

    // Bytes sent, or -1. `address` is in host byte order.
    ssize_t SendTo(std::span<const std::uint8_t> datagram, std::uint32_t address,
                   std::uint16_t port) const;
    // Takes one queued datagram into `buffer` and gives its full length, which is larger
    // than the buffer when the datagram was cut; -1 when none is queued or on error.
    // `sender` gets the source address in host byte order.
    ssize_t ReceiveFrom(std::span<std::uint8_t> buffer, std::uint32_t& sender) const;

    // Waits up to `limit` for a datagram (or, with `forDatagram` false, only for the limit
    // to pass); a Wake cuts either short.
    void Wait(std::chrono::milliseconds limit, bool forDatagram) const;
    // Ends the current and every later wait at once, until ClearWake. Any thread.
    void Wake() const;
    void ClearWake() const;

private:
    platform::UniqueFd m_socket;
    platform::UniqueFd m_wake;
    int m_openError = 0;
};
