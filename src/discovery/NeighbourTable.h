#pragma once

#include <cstdint>
#include <optional>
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

// The text of /proc/net/arp: its complete entries, in its order.
std::vector<std::uint32_t> ParseArpTable(std::string_view text);
