#pragma once

#include <cstdint>

// What came to the finder's port over its searches: every datagram read, and of those the
// ones that were a unit's reply (valid, whatever the sender and the unit type).
struct FinderTraffic {
    std::uint64_t datagrams = 0;
    std::uint64_t unitReplies = 0;
};
