#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// What a connection to the system bus meets at its first step (the daemon's answer to
// authentication) within `wait`. Qt D-Bus waits without a limit for a daemon that takes a
// connection and then says nothing, a hung one; asked first, such a bus costs at most
// `wait`, and a bus that is not there at all costs nothing more.
struct SystemBusProbe {
    enum class State {
        Answers, // the daemon answered
        Silent,  // it took the connection and said nothing in time
        Absent,  // no daemon: the connection failed at once
        Unknown, // an address other than a local socket: not probed
    };
    State state = State::Unknown;
    std::string detail; // Absent: why, "/run/dbus/system_bus_socket: No such file or directory"
};
SystemBusProbe ProbeSystemBus(std::chrono::milliseconds wait);

// The local socket named by the first entry of a D-Bus address ("unix:path=..." or
// "unix:abstract=..."), as the bytes of sun_path; an abstract name begins with a zero
// byte. Nothing for another transport or a bad address.
std::optional<std::string> LocalBusSocket(const std::string& address);

} // namespace platform
