/*
 * Matches a source against the interfaces' subnets and keeps the narrowest hit, for both
 * functions.
 */
#include "discovery/InterfaceSubnet.h"

bool IsOnInterfaceSubnet(std::uint32_t source, std::span<const InterfaceAddress> interfaces) {
    // An admitted source can yield 0, so presence is tested, not the value.
    return AdmittingInterface(source, interfaces).has_value();
}

std::optional<std::uint32_t> AdmittingInterface(std::uint32_t source,
                                                std::span<const InterfaceAddress> interfaces) {
    if (interfaces.empty()) {
        return 0;
    }
    // If masks 0xFF000000 and 0xFFFFFF00 both match, the second wins in either order.
    const InterfaceAddress* best = nullptr;
    for (const InterfaceAddress& i : interfaces) {
        // A longer mask is a larger number: the narrower subnet.
        if ((source & i.mask) == (i.address & i.mask) && (best == nullptr || i.mask > best->mask)) {
            best = &i;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return best->mask == 0xFFFFFFFFU ? 0 : best->address;
}
