#pragma once

#include "discovery/CUnitFinder.h"
#include "discovery/FinderRuntime.h"
#include "discovery/InterfaceAddress.h"
#include "discovery/SearchResult.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class Interruption;

// One search by the finder, waited for on the run's thread. It ends when the finder has
// accepted a unit and listened for the others that answer with it, at once on Ctrl+C, and
// otherwise when the deadline passes: the finder's passes are run again as long as time is
// left. Without a deadline it ends with the passes.
class UnitSearch {
public:
    using Clock = platform::Clock;
    enum class End { Found, NotFound, Interrupted };

    // How often the run looks at the finder while it waits: the finder tells no one, and
    // a found unit should not wait long for the run to notice.
    static constexpr std::chrono::milliseconds kPollPeriod{10};

    explicit UnitSearch(const Interruption& interruption, FinderRuntime runtime = {});

    // Every valid reply from an admitted sender, whatever the flags (worker thread).
    void SetReplyObserver(CUnitFinder::ReplyObserver observer);
    // Why the finder's port could not be had (errno), 0 when it is bound.
    int PortError() const { return m_finder.PortError(); }

    End Run(std::uint32_t searchFlags, std::uint16_t versionBound,
            const std::vector<InterfaceAddress>& targets,
            std::optional<Clock::time_point> deadline);
    // The first unit accepted, address 0 while none was.
    SearchResult Result() const;
    // Every unit accepted, in the order they answered.
    std::vector<SearchResult> Units() const { return m_finder.GetFoundUnits(); }
    // What came to the finder's port.
    FinderTraffic Traffic() const { return m_finder.Traffic(); }

private:
    const Interruption& m_interruption;
    CUnitFinder m_finder;
};

// What a search probes: the computer's own interfaces (loopback left out), each by its
// directed broadcast address, or the addresses the user named, each probed by unicast
// (UnicastTarget), so that only that address may answer.
std::vector<InterfaceAddress> SearchTargets(const std::vector<std::uint32_t>& addresses);
