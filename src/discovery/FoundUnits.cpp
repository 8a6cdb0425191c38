/*
 * Collects units under one mutex; All copies the list while holding it, so a caller's result stays
 * unchanged by later Adds.
 */
#include "discovery/FoundUnits.h"

#include <algorithm>

void FoundUnits::Add(const SearchResult& unit) {
    const std::lock_guard lock(m_mutex);
    if (std::ranges::none_of(m_units,
                             [&](const SearchResult& u) { return u.address == unit.address; })) {
        m_units.push_back(unit);
    }
}

std::vector<SearchResult> FoundUnits::All() const {
    const std::lock_guard lock(m_mutex);
    return m_units;
}
