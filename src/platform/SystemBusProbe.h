#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// Whether the system bus's daemon stays silent at the first step of a connection (its
// authentication) for `wait`. Qt D-Bus waits without a limit for a daemon that takes a
// connection and then says nothing, a hung one; asked first, such a bus costs at most
// `wait`. False where there is nothing to wait for: no daemon at all (the connection fails
// at once, and Qt D-Bus then says why), or an address other than a local socket.
bool SystemBusIsSilent(std::chrono::milliseconds wait);

// The local socket named by the first entry of a D-Bus address ("unix:path=..." or
// "unix:abstract=..."), as the bytes of sun_path; an abstract name begins with a zero
// byte. Nothing for another transport or a bad address.
std::optional<std::string> LocalBusSocket(const std::string& address);

} // namespace platform
