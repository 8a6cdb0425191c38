#pragma once

#include <cstdint>

// The unit that answered a search; address 0 (host byte order) means none did.
struct SearchResult {
    std::uint32_t address = 0;
    std::int32_t unitType = 0;
    std::uint16_t version = 0;
    // The address of our interface whose subnet the unit answered from (host byte order);
    // 0 when it is not known, as for a unit probed by its own address.
    std::uint32_t interfaceAddress = 0;

    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};
