#pragma once

#include "discovery/InterfaceAddress.h"
#include "discovery/ReachableInterfaces.h"

#include <optional>
#include <vector>

// The system's IPv4 interface addresses in the order it lists them, loopback included,
// in host byte order, each with its interface's name and flags; nothing when the list
// cannot be read.
std::optional<std::vector<SystemAddressRow>> ReadSystemAddressRows();

// Of those, the ones whose interface can reach a unit (ReachableInterfaces); nothing when
// the list cannot be read.
std::optional<std::vector<InterfaceAddress>> ReadSystemAddressList();
