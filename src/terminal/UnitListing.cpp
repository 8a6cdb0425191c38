#include "terminal/UnitListing.h"

#include <algorithm>

std::vector<SearchResult> UnitListing::Units() const {
    std::vector<SearchResult> units = m_units.All();
    std::ranges::sort(units, {}, &SearchResult::address);
    return units;
}
