#pragma once

#include "discovery/FinderRuntime.h"
#include "terminal/UnitSearch.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

class Interruption;

// After the last block: probes the unit's address until a base unit answers from it with
// a version at least the image's, by the finder's own version filter (search flags bit 3
// with the image's version as the bound), or until the time is up. The unit restarts
// meanwhile, so it is silent for a while.
class UpdateVerifier {
public:
    enum class End { Verified, NotVerified, Interrupted };

    // A probe every two seconds: five receive slots of this length follow each.
    static constexpr std::chrono::milliseconds kReceiveSlot{400};

    explicit UpdateVerifier(const Interruption& interruption, FinderRuntime runtime = Runtime());

    End Run(std::uint32_t address, std::uint16_t version, std::chrono::milliseconds limit);
    // The version the unit last answered with, whatever it was.
    std::optional<std::uint16_t> Heard() const;

    static FinderRuntime Runtime();

private:
    const Interruption& m_interruption;
    std::atomic<int> m_nHeard{-1}; // written by the finder's worker, so it outlives it
    UnitSearch m_search;
};
