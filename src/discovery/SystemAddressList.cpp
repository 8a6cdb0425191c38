/*
 * Reads the system's IPv4 addresses with their interface flags and answers questions about them:
 * which to search, whether any link is usable, and which link leads to an address. The rows are
 * read once and handed to the other functions, which work on that snapshot; only the route lookup
 * asks the system again. A failed read stays distinct from an empty list, except in
 * ReadLocalLinks, which turns it into no rows.
 */
#include "discovery/SystemAddressList.h"

#include "discovery/DiscoveryDatagram.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The caller must have made sure of an IPv4 address, since the cast does not check the family.
std::uint32_t HostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// Up, with a carrier, and no loopback.
bool IsLive(const SystemAddressRow& row) {
    constexpr unsigned int kUpAndRunning = IFF_UP | IFF_RUNNING;
    // Both bits have to be set, so the masked flags are compared with the pair instead of tested
    // for being non-zero.
    return (row.flags & kUpAndRunning) == kUpAndRunning && (row.flags & IFF_LOOPBACK) == 0;
}

// The local address the system would send from to reach `address`: a datagram socket that
// is connected, which sends nothing, is given the route's source address.
std::optional<std::uint32_t> RouteSource(std::uint32_t address) {
    const platform::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) {
        return std::nullopt;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(DiscoveryDatagram::kUnitPort);
    to.sin_addr.s_addr = htonl(address);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // The order matters: the local address is filled in only after connect and getsockname
    // succeed. Address 0 counts as no source.
    const bool known =
        ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.sin_family == AF_INET && local.sin_addr.s_addr != 0;
    return known ? std::optional(ntohl(local.sin_addr.s_addr)) : std::nullopt;
}

} // namespace

std::optional<std::vector<SystemAddressRow>> ReadSystemAddressRows() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    // Frees the list on every way out. The rows hold copies of the addresses and names, so they
    // outlive it.
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
    std::vector<SystemAddressRow> rows;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        // A row without a mask stands for the address alone.
        const std::uint32_t mask =
            i->ifa_netmask != nullptr ? HostOrder(i->ifa_netmask) : 0xFFFFFFFFU;
        rows.push_back({{HostOrder(i->ifa_addr), mask},
                        i->ifa_flags,
                        i->ifa_name != nullptr ? i->ifa_name : ""});
    }
    return rows;
}

std::vector<SystemAddressRow> ReadLocalLinks() {
    return ReadSystemAddressRows().value_or(std::vector<SystemAddressRow>{});
}

std::vector<InterfaceAddress> AddressesOf(std::span<const SystemAddressRow> rows) {
    std::vector<InterfaceAddress> addresses;
    addresses.reserve(rows.size());
    for (const SystemAddressRow& row : rows) {
        addresses.push_back(row.entry);
    }
    return addresses;
}

std::vector<InterfaceAddress> ReachableInterfaces(std::span<const SystemAddressRow> rows) {
    std::vector<InterfaceAddress> reachable;
    for (const SystemAddressRow& row : rows) {
        // A mask of all ones leaves no other host on the subnet to broadcast to.
        if (IsLive(row) && row.entry.mask != 0xFFFFFFFFU) {
            reachable.push_back(row.entry);
        }
    }
    // With no row left, all are returned, loopback included.
    return reachable.empty() ? AddressesOf(rows) : reachable;
}

std::optional<std::vector<InterfaceAddress>> ReadSystemAddressList() {
    const auto rows = ReadSystemAddressRows();
    if (!rows) {
        return std::nullopt;
    }
    return ReachableInterfaces(*rows);
}

bool AnyLinkCanReachTheLan(std::span<const SystemAddressRow> links) {
    // The mask is not tested here, so a live /32 link counts although ReachableInterfaces passes
    // over it. An empty list gives false.
    return std::ranges::any_of(
        links, [](const SystemAddressRow& l) { return IsLive(l) && l.entry.address != 0; });
}

std::optional<std::string> LinkNameFor(std::uint32_t address,
                                       std::span<const SystemAddressRow> links) {
    const SystemAddressRow* best = nullptr;
    for (const SystemAddressRow& l : links) {
        const InterfaceAddress& e = l.entry;
        if ((address & e.mask) == (e.address & e.mask) &&
            (best == nullptr || std::popcount(e.mask) > std::popcount(best->entry.mask))) {
            best = &l;
        }
    }
    if (best != nullptr) {
        return best->name;
    }
    // No listed subnet contains the address, as with one behind a gateway. The route's source
    // address then tells which link is used.
    const auto source = RouteSource(address);
    if (!source) {
        return std::nullopt;
    }
    for (const SystemAddressRow& l : links) {
        if (l.entry.address == *source) {
            return l.name;
        }
    }
    // The source belongs to none of the given rows, which can be older than the route.
    return std::nullopt;
}
