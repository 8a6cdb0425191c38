#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The IPv4 neighbours the kernel holds a link-layer address for, in host byte order: a
// unit that answered a probe asked for our address first, so the kernel lists it even
// when a host firewall dropped its answer. Entries still resolving or found dead
// (incomplete, failed) are left out.

// From the kernel: by netlink, or from /proc/net/arp where netlink cannot be used;
// nothing when neither can be read.
std::vector<std::uint32_t> ReadNeighbourTable();

// By netlink (RTM_GETNEIGH), the most recently changed entries first; nothing when the
// kernel cannot be asked.
std::optional<std::vector<std::uint32_t>> ReadNeighboursByNetlink();

// A resolved IPv4 neighbour of a netlink dump, in host byte order.
struct NetlinkNeighbour {
    std::uint32_t address = 0;
    std::uint32_t updatedAgo = 0; // clock ticks since the entry last changed
};

// One buffer of the kernel's answer to the neighbour dump `sequence`, as recv gave it, its
// start aligned as a netlink header: the resolved IPv4 neighbours it names go to `found`.
// Done when the dump ended, Failed on an error, More when more buffers follow.
enum class NeighbourDump { More, Done, Failed };
NeighbourDump ParseNeighbourDump(std::span<const std::byte> bytes, std::uint32_t sequence,
                                 std::vector<NetlinkNeighbour>& found);

// The text of /proc/net/arp: its complete entries, in its order.
std::vector<std::uint32_t> ParseArpTable(std::string_view text);
