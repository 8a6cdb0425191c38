#pragma once

#include "discovery/FoundUnits.h"
#include "discovery/SearchResult.h"

#include <vector>

// The units heard during a probe: one entry per address, the first reply each sent,
// listed in address order. Filled by the finder's worker, read by the run.
class UnitListing {
public:
    void Add(const SearchResult& unit) { m_units.Add(unit); }
    std::vector<SearchResult> Units() const;

private:
    FoundUnits m_units;
};
