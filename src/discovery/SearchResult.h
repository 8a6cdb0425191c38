#pragma once

#include <cstdint>

// The unit that answered a search; address 0 (host byte order) means none did.
struct SearchResult {
    std::uint32_t address = 0;
    std::int32_t unitType = 0;
    std::uint16_t version = 0;

    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};
