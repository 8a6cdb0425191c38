#pragma once

#include <cstdint>

// One local IPv4 interface, both values in host byte order.
struct InterfaceAddress {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;

    friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};
