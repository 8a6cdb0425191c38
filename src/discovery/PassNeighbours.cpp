/*
 * Picks, over repeated calls within one pass, the neighbours not yet probed. The constructor
 * decides whether the pass takes part at all, and m_probed carries what earlier calls handed out,
 * so one object serves one pass.
 */
#include "discovery/PassNeighbours.h"

#include <algorithm>

PassNeighbours::PassNeighbours(const InterfaceAddress* subnet) {
    // A subnet of two addresses has no network and broadcast address of its own.
    if (subnet != nullptr && ~subnet->mask >= 3U) {
        // A /30 has ~mask = 3 and qualifies; a /31 has 1 and does not.
        m_subnet = *subnet;
        m_wanted = true;
        m_probed.reserve(kLimit);
    }
}

bool PassNeighbours::Eligible(std::uint32_t address) const {
    const std::uint32_t network = m_subnet.address & m_subnet.mask;
    const std::uint32_t broadcast = m_subnet.address | ~m_subnet.mask;
    return (address & m_subnet.mask) == network && address != network && address != broadcast &&
           address != m_subnet.address &&
           std::find(m_probed.begin(), m_probed.end(), address) == m_probed.end();
}

std::vector<std::uint32_t> PassNeighbours::Next(std::span<const std::uint32_t> neighbours) {
    std::vector<std::uint32_t> next;
    if (!m_wanted) {
        return next;
    }
    for (const std::uint32_t address : neighbours) {
        // m_probed is not cleared between calls, so the limit covers the whole pass.
        if (m_probed.size() >= kLimit) {
            break;
        }
        if (Eligible(address)) {
            // Recorded before the next neighbour is tested, so a duplicate within the same list is
            // dropped too.
            m_probed.push_back(address);
            next.push_back(address);
        }
    }
    return next;
}
