#pragma once

#include "discovery/InterfaceAddress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The computer's own IPv4 interfaces, loopback 127.0.0.1 left out, for the finder to
// probe one local network after the other. From the system it takes only the interfaces
// that can reach a unit, or all of them when none can (ReachableInterfaces).
class CLocalAddressTable {
public:
    // Gives the system's rows in order, or nothing when the list cannot be read.
    using Source = std::function<std::optional<std::vector<InterfaceAddress>>()>;
    // Waits between two reads of a list that came back empty.
    using Pause = std::function<void(std::chrono::milliseconds)>;

    static constexpr int kMaxAttempts = 10;
    static constexpr std::chrono::milliseconds kRetryPause{50};
    static constexpr std::uint32_t kLoopback = 0x7F000001;

    CLocalAddressTable();
    // Reads from `source` instead of the system, and waits with `pause` (tests).
    explicit CLocalAddressTable(Source source, Pause pause = &Sleep);

    // Fills the table and gives the count and the array, which stays owned by the table.
    // Only the first `count` entries are meaningful; after a failed read the count is 0
    // and the array holds one entry (0, 0).
    void Read(std::int32_t& count, const InterfaceAddress*& entries);

private:
    static void Sleep(std::chrono::milliseconds duration);

    Source m_source;
    Pause m_pause;
    std::int32_t m_nCount = 0;
    std::vector<InterfaceAddress> m_entries;
};
