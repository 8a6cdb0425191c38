/*
 * Collects replies under a mutex, dropping a repeat from an address already held, and hands out a
 * sorted copy.
 */
#include "terminal/UnitListing.h"

#include <algorithm>

void UnitListing::Add(const SearchResult& unit) {
    const std::lock_guard lock(m_mutex);
    if (std::ranges::none_of(m_units,
                             [&](const SearchResult& u) { return u.address == unit.address; })) {
        m_units.push_back(unit);
    }
}

std::vector<SearchResult> UnitListing::Units() const {
    std::vector<SearchResult> units;
    {
        // Held only for the copy, so sorting never delays Add.
        const std::lock_guard lock(m_mutex);
        units = m_units;
    }
    std::ranges::sort(units, {}, &SearchResult::address);
    return units;
}
