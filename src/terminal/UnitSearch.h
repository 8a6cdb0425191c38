#pragma once

#include "discovery/CUnitFinder.h"
#include "discovery/FinderRuntime.h"
#include "discovery/InterfaceAddress.h"
#include "discovery/SearchResult.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class Interruption;

// One search by the finder, waited for on the run's thread. It ends when the finder has
// accepted a reply or run its course, when the deadline passes, or at once on Ctrl+C.
class UnitSearch {
public:
    using Clock = std::chrono::steady_clock;
    enum class End { Found, NotFound, Interrupted };

    // How often the run looks at the finder while it waits: the finder tells no one, and
    // a found unit should not wait long for the run to notice.
    static constexpr std::chrono::milliseconds kPollPeriod{10};

    explicit UnitSearch(const Interruption& interruption, FinderRuntime runtime = {});

    // Every valid reply from an admitted sender, whatever the flags (worker thread).
    void SetReplyObserver(CUnitFinder::ReplyObserver observer);

    End Run(std::uint32_t searchFlags, std::uint16_t versionBound,
            const std::vector<InterfaceAddress>& targets,
            std::optional<Clock::time_point> deadline);
    // The unit accepted, address 0 while none was.
    SearchResult Result() const;

private:
    const Interruption& m_interruption;
    CUnitFinder m_finder;
};

// What a search probes: the computer's own interfaces (loopback left out), each by its
// directed broadcast address, or the addresses the user named, each as an entry whose
// "directed broadcast" is the address itself and whose subnet is that address alone, so
// that the probe goes out unicast and only that address may answer.
std::vector<InterfaceAddress> SearchTargets(const std::vector<std::uint32_t>& addresses);
