/*
 * Filters address rows by interface flags and mask, keeping their order, and falls back on the
 * full list when the filter leaves nothing.
 */
#include "discovery/ReachableInterfaces.h"

#include <net/if.h>

namespace {

bool CanReachAUnit(const SystemAddressRow& row) {
    constexpr unsigned int kUpAndRunning = IFF_UP | IFF_RUNNING;
    // Both bits must be set: an interface that is up but has no carrier fails.
    return (row.flags & kUpAndRunning) == kUpAndRunning && (row.flags & IFF_LOOPBACK) == 0 &&
           row.entry.mask != 0xFFFFFFFFU;
}

} // namespace

std::vector<InterfaceAddress> ReachableInterfaces(const std::vector<SystemAddressRow>& rows) {
    std::vector<InterfaceAddress> reachable;
    for (const SystemAddressRow& row : rows) {
        if (CanReachAUnit(row)) {
            reachable.push_back(row.entry);
        }
    }
    if (reachable.empty()) {
        for (const SystemAddressRow& row : rows) {
            reachable.push_back(row.entry);
        }
    }
    return reachable;
}
