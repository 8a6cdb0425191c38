#pragma once

#include "discovery/InterfaceAddress.h"

#include <optional>
#include <vector>

// The system's IPv4 interface addresses in the order it lists them, loopback included,
// in host byte order; nothing when the list cannot be read.
std::optional<std::vector<InterfaceAddress>> ReadSystemAddressList();
