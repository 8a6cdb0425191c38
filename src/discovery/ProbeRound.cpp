/*
 * Reduces the interfaces to distinct broadcast addresses once, then keeps one neighbour filter per
 * subnet, replaced at each pass. The constructor starts the first pass itself, so neighbours can
 * be asked for at once.
 */
#include "discovery/ProbeRound.h"

#include <algorithm>

ProbeRound::ProbeRound(std::span<const InterfaceAddress> interfaces) {
    if (interfaces.empty()) {
        m_broadcasts.push_back(0xFFFFFFFFU);
    }
    for (const InterfaceAddress& entry : interfaces) {
        const std::uint32_t broadcast = entry.address | ~entry.mask;
        // Two addresses on one subnet: one probe reaches both.
        if (std::ranges::find(m_broadcasts, broadcast) == m_broadcasts.end()) {
            m_broadcasts.push_back(broadcast);
            m_subnets.push_back(entry);
        }
    }
    NewPass();
}

void ProbeRound::NewPass() {
    // New filters replace the old ones, and with them goes the record of who was probed.
    m_neighbours.clear();
    m_neighbours.reserve(m_subnets.size());
    m_wantsNeighbours = false;
    for (const InterfaceAddress& subnet : m_subnets) {
        m_neighbours.emplace_back(&subnet);
        m_wantsNeighbours = m_wantsNeighbours || m_neighbours.back().Wanted();
    }
}

std::vector<std::uint32_t> ProbeRound::NextNeighbours(std::span<const std::uint32_t> listed) {
    std::vector<std::uint32_t> next;
    for (PassNeighbours& subnet : m_neighbours) {
        const std::vector<std::uint32_t> more = subnet.Next(listed);
        next.insert(next.end(), more.begin(), more.end());
    }
    return next;
}
