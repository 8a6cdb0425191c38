#pragma once

#include "discovery/SearchResult.h"
#include "discovery/SystemAddressList.h"

#include <span>
#include <vector>

#include <QString>

// One row of the search dialog's list of base units that answered: what it shows, and
// what a screen reader says for it.
struct UnitChoiceRow {
    QString address;
    QString version;       // as the main window writes versions: "Ver.1.20"
    QString interfaceName; // empty when no interface of `links` is known for the unit
    QString spoken;
};

// The rows for `units`, in their order. A unit's interface is the one of `links` that has
// its interfaceAddress, else the one that leads to its address.
std::vector<UnitChoiceRow> UnitChoiceRows(std::span<const SearchResult> units,
                                          std::span<const SystemAddressRow> links);
