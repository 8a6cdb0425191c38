#pragma once

#include "discovery/InterfaceAddress.h"

#include <string>
#include <vector>

// One IPv4 address of the system's list, with its interface's name and flags (IFF_*).
struct SystemAddressRow {
    InterfaceAddress entry;
    unsigned int flags = 0;
    std::string name;
};

// The rows whose interface can reach a unit, in the system's order: it is up, has a
// carrier (running), is no loopback, and its address is not alone on its subnet (a /32,
// as VPNs and container hosts give). A container bridge with nothing on it or a VPN
// would otherwise cost a whole pass before the LAN. When no row qualifies, every row is
// kept, so an odd machine is searched as before.
std::vector<InterfaceAddress> ReachableInterfaces(const std::vector<SystemAddressRow>& rows);
