#pragma once

#include <cstdint>

#include <QString>

namespace platform {

// An IPv4 address in host byte order as people and URLs write it: "192.168.0.1".
inline QString AddressText(std::uint32_t address) {
    return QString::asprintf("%u.%u.%u.%u", (address >> 24) & 0xFFU, (address >> 16) & 0xFFU,
                             (address >> 8) & 0xFFU, address & 0xFFU);
}

} // namespace platform
