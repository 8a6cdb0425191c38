#pragma once

#include "discovery/CLocalAddressTable.h"
#include "discovery/CUnitFinder.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/InterfaceAddress.h"
#include "discovery/SearchResult.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace zelbench {

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The interfaces the program searches, as its address table lists them.
inline std::vector<InterfaceAddress> LocalTable() {
    CLocalAddressTable table;
    std::int32_t count = 0;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    return {entries, entries + std::max(count, 0)};
}

// Milliseconds from the finder's Start over `table` to the first unit found; nothing when
// the search ended, or `limit` passed, without `unit`.
inline std::optional<double> TimeSearch(const std::vector<InterfaceAddress>& table,
                                        std::uint32_t unit,
                                        std::chrono::steady_clock::duration limit) {
    using Clock = std::chrono::steady_clock;
    CUnitFinder finder;
    SearchResult result;
    const auto start = Clock::now();
    finder.Start(DiscoveryDatagram::kAcceptBaseUnit, 0, static_cast<std::int32_t>(table.size()),
                 table.data());
    do {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        finder.GetResult(result);
    } while (result.address == 0 && finder.IsRunning() && Clock::now() - start < limit);
    const auto took = Clock::now() - start;
    finder.Stop();
    if (result.address != unit) {
        return std::nullopt;
    }
    return Ms(took);
}

} // namespace zelbench
