#pragma once

#include "discovery/SearchResult.h"

#include <mutex>
#include <vector>

// The units a search has heard, one entry per address (the first reply each sent), in
// the order they answered. Filled on one thread, read on any.
class FoundUnits {
public:
    // Nothing when a unit of that address is already there.
    void Add(const SearchResult& unit);
    std::vector<SearchResult> All() const;

private:
    mutable std::mutex m_mutex;
    std::vector<SearchResult> m_units;
};
