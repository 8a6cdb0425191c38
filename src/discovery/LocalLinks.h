#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One IPv4 address of a local interface as the system lists it, with the interface's name
// and flags (IFF_UP, IFF_RUNNING, IFF_LOOPBACK, ...). Address and mask in host byte order.
struct LocalLink {
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    unsigned flags = 0;
};

// Every IPv4 address of every interface, in the system's order, loopback and interfaces
// that are down included; empty when the list cannot be read.
std::vector<LocalLink> ReadLocalLinks();

// Whether any interface could reach a unit: up, with a carrier, not loopback, with an
// IPv4 address.
bool AnyLinkCanReachTheLan(std::span<const LocalLink> links);

// The interface a unit at `address` is reached on: the one whose subnet holds it (the
// narrowest, if several do), else the one the system's route to it goes out of.
std::optional<std::string> LinkNameFor(std::uint32_t address, std::span<const LocalLink> links);
