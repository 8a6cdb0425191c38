#include "discovery/FoundUnits.h"

#include <algorithm>

bool FoundUnits::Add(const SearchResult& unit) {
    const std::lock_guard lock(m_mutex);
    if (std::ranges::any_of(m_units,
                            [&](const SearchResult& u) { return u.address == unit.address; })) {
        return false;
    }
    m_units.push_back(unit);
    return true;
}

std::vector<SearchResult> FoundUnits::All() const {
    const std::lock_guard lock(m_mutex);
    return m_units;
}
