/*
 * Masks both sides before comparing, so an interface entry with mask 0 admits every source.
 */
#include "discovery/InterfaceSubnet.h"

#include <algorithm>

bool IsOnInterfaceSubnet(std::uint32_t source, std::span<const InterfaceAddress> interfaces) {
    if (interfaces.empty()) {
        return true;
    }
    return std::any_of(interfaces.begin(), interfaces.end(), [source](const InterfaceAddress& i) {
        return (source & i.mask) == (i.address & i.mask);
    });
}
