#pragma once

#include "discovery/SearchResult.h"

#include <mutex>
#include <vector>

// The units heard during a probe: one entry per address, the first reply each sent,
// listed in address order. Filled by the finder's worker, read by the run.
class UnitListing {
public:
    void Add(const SearchResult& unit);
    std::vector<SearchResult> Units() const;

private:
    mutable std::mutex m_mutex;
    std::vector<SearchResult> m_units;
};
