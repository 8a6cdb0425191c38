#pragma once

#include "discovery/InterfaceAddress.h"

#include <cstdint>
#include <span>

// Whether a reply from `source` (host byte order) may come from a unit: a directed
// broadcast reaches only its own subnet, so a unit answers from an address inside the
// subnet (address & mask) of one of our interfaces. Anything else is a forgery or a
// stray and must not become the upload's target.
//
// With no interfaces at all the probe went to 255.255.255.255, which is the broadcast
// of the catch-all entry 0.0.0.0/0.0.0.0: every source lies in that subnet and passes.
bool IsOnInterfaceSubnet(std::uint32_t source, std::span<const InterfaceAddress> interfaces);
