#pragma once

#include "discovery/InterfaceAddress.h"

#include <cstdint>
#include <span>
#include <string_view>

// Whether an address a user typed or named can be a unit's own: both front ends check it
// the same way before anything is sent to it.
enum class UnitAddressProblem {
    None,
    NotAnAddress,     // not an IPv4 address in dotted decimal
    ThisNetwork,      // 0.0.0.0/8
    Loopback,         // 127.0.0.0/8: this computer
    Multicast,        // 224.0.0.0/4
    Reserved,         // 240.0.0.0/4, the limited broadcast 255.255.255.255 aside
    LimitedBroadcast, // 255.255.255.255
    SubnetBroadcast,  // the broadcast address of a local subnet
    SubnetNetwork,    // the network address of a local subnet
    OwnAddress,       // an address of one of this computer's interfaces
};

struct UnitAddressCheck {
    std::uint32_t address = 0; // host byte order; 0 when the text is no address
    UnitAddressProblem problem = UnitAddressProblem::NotAnAddress;
    InterfaceAddress subnet; // the local subnet a Subnet... problem concerns
};

// Checks `text` against the fixed ranges and against `interfaces` (the computer's own):
// their own addresses, and their subnets' network and broadcast addresses. A subnet of /31
// or /32 has no network or broadcast address to refuse, but its own address is refused.
UnitAddressCheck CheckUnitAddress(std::string_view text,
                                  std::span<const InterfaceAddress> interfaces);

// What a search probes for a named unit: an entry whose "directed broadcast" is the
// address itself and whose subnet is that address alone, so that the probe goes out
// unicast and only that address may answer.
InterfaceAddress UnicastTarget(std::uint32_t address);
