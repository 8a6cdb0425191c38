#include "terminal/UnitSearch.h"

#include "discovery/CLocalAddressTable.h"
#include "discovery/UnitAddress.h"
#include "terminal/Interruption.h"

#include <utility>

UnitSearch::UnitSearch(const Interruption& interruption, FinderRuntime runtime)
    : m_interruption(interruption), m_finder(std::move(runtime)) {}

void UnitSearch::SetReplyObserver(CUnitFinder::ReplyObserver observer) {
    m_finder.SetReplyObserver(std::move(observer));
}

UnitSearch::End UnitSearch::Run(std::uint32_t searchFlags, std::uint16_t versionBound,
                                const std::vector<InterfaceAddress>& targets,
                                std::optional<Clock::time_point> deadline) {
    const auto timeLeft = [&] { return !deadline || Clock::now() < *deadline; };
    for (;;) {
        m_finder.Start(searchFlags, versionBound, static_cast<std::int32_t>(targets.size()),
                       targets.empty() ? nullptr : targets.data());
        // A unit found: the finder listens on for others a little and then ends by itself,
        // even past the deadline, so that the list of units is whole.
        while (m_finder.IsRunning() && (Result().address != 0 || timeLeft())) {
            if (m_interruption.Wait(kPollPeriod)) {
                break;
            }
        }
        m_finder.Stop();
        // The passes are over with time left: they go again, after a pause that keeps a
        // finder that cannot start from making this loop spin.
        if (!deadline || !timeLeft() || Result().address != 0 || m_interruption.Requested() ||
            m_interruption.Wait(kPollPeriod)) {
            break;
        }
    }
    if (m_interruption.Requested()) {
        return End::Interrupted;
    }
    return Result().address != 0 ? End::Found : End::NotFound;
}

SearchResult UnitSearch::Result() const {
    SearchResult result;
    m_finder.GetResult(result);
    return result;
}

std::vector<InterfaceAddress> SearchTargets(const std::vector<std::uint32_t>& addresses) {
    std::vector<InterfaceAddress> targets;
    if (!addresses.empty()) {
        for (const std::uint32_t address : addresses) {
            targets.push_back(UnicastTarget(address));
        }
        return targets;
    }
    CLocalAddressTable table;
    std::int32_t count = 0;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    // A count of zero or below gives an empty list, as both pointers are then the same.
    targets.assign(entries, entries + (count > 0 ? count : 0));
    return targets;
}
