#pragma once

#include "discovery/InterfaceAddress.h"

#include <cstdint>
#include <optional>
#include <span>

// Whether a reply from `source` (host byte order) may come from a unit: a directed
// broadcast reaches only its own subnet, so a unit answers from an address inside the
// subnet (address & mask) of one of our interfaces. Anything else is a forgery or a
// stray and must not become the upload's target.
//
// With no interfaces at all the probe went to 255.255.255.255, which is the broadcast
// of the catch-all entry 0.0.0.0/0.0.0.0: every source lies in that subnet and passes.
bool IsOnInterfaceSubnet(std::uint32_t source, std::span<const InterfaceAddress> interfaces);

// The same test, and which of our addresses the source was admitted by: the interface of
// the narrowest subnet that holds it (the first of those listed on a tie). Nothing when
// no subnet holds it; 0 when none is known: no interfaces, or an entry of one address
// alone, which stands for a unit probed by its own address rather than for one of ours.
std::optional<std::uint32_t> AdmittingInterface(std::uint32_t source,
                                                std::span<const InterfaceAddress> interfaces);
