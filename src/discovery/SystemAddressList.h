#pragma once

#include "discovery/InterfaceAddress.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One IPv4 address of the system's list, with its interface's name and flags (IFF_UP,
// IFF_RUNNING, IFF_LOOPBACK, ...). Address and mask in host byte order.
struct SystemAddressRow {
    InterfaceAddress entry;
    unsigned int flags = 0;
    std::string name;
};

// Every IPv4 address of every interface in the order the system lists them, loopback and
// interfaces that are down included; nothing when the list cannot be read.
std::optional<std::vector<SystemAddressRow>> ReadSystemAddressRows();
// The same, empty when the list cannot be read.
std::vector<SystemAddressRow> ReadSystemAddressRowsOrEmpty();

// The addresses of `rows`, in their order.
std::vector<InterfaceAddress> AddressesOf(std::span<const SystemAddressRow> rows);

// The rows whose interface can reach a unit, in the system's order: it is up, has a
// carrier (running), is no loopback, and its address is not alone on its subnet (a /32,
// as VPNs and container hosts give). A container bridge with nothing on it or a VPN
// would otherwise cost a whole pass before the LAN. When no row qualifies, every row is
// kept: an odd machine is still searched, over every interface it lists.
std::vector<InterfaceAddress> ReachableInterfaces(std::span<const SystemAddressRow> rows);

// ReachableInterfaces of the system's list; nothing when the list cannot be read.
std::optional<std::vector<InterfaceAddress>> ReadSystemAddressList();

// Whether any interface could reach a unit at all: up, with a carrier, not loopback, with
// an IPv4 address.
bool AnyLinkCanReachTheLan(std::span<const SystemAddressRow> links);

// The interface a unit at `address` is reached on: the one whose subnet holds it (the
// narrowest, if several do), else the one the system's route to it goes out of.
std::optional<std::string> LinkNameFor(std::uint32_t address,
                                       std::span<const SystemAddressRow> links);
