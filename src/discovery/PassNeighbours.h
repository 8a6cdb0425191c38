#pragma once

#include "discovery/InterfaceAddress.h"

#include <cstdint>
#include <span>
#include <vector>

// Which neighbours on one interface's subnet a search pass probes by unicast, with its
// broadcasts: those on the subnet, never our own address, the network or the broadcast
// address, each once, at most kLimit in all. An entry without a subnet of several hosts
// (none, a /31 or /32 entry such as an address the user named) probes none.
class PassNeighbours {
public:
    static constexpr std::size_t kLimit = 64;

    // `subnet` is the interface; null when there is none.
    explicit PassNeighbours(const InterfaceAddress* subnet);

    // Of the neighbours the kernel lists now, in its order, those still to be probed in
    // this pass; they count as probed from here on.
    std::vector<std::uint32_t> Next(std::span<const std::uint32_t> neighbours);

    bool Wanted() const { return m_wanted; }

private:
    bool Eligible(std::uint32_t address) const;

    InterfaceAddress m_subnet;
    bool m_wanted = false;
    std::vector<std::uint32_t> m_probed;
};
