/*
 * Lists the local IPv4 addresses through getifaddrs and answers questions about such a list. The
 * two query functions work on the list they are given, so they see the state at the time it was
 * read. LinkNameFor goes further when no subnet matches: it asks the system for its current route.
 */
#include "discovery/LocalLinks.h"

#include "discovery/DiscoveryDatagram.h"

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The cast holds for AF_INET addresses alone, so the family must be known before the call.
std::uint32_t HostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// The local address the system would send from to reach `address`: a datagram socket that
// is connected, which sends nothing, is given the route's source address.
std::optional<std::uint32_t> RouteSource(std::uint32_t address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(DiscoveryDatagram::kUnitPort);
    to.sin_addr.s_addr = htonl(address);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // The steps depend on each other: getsockname has a source address to give once connect has
    // chosen the route. A failure of either, or a source of 0, counts as no route.
    const bool known = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                       local.sin_family == AF_INET && local.sin_addr.s_addr != 0;
    ::close(fd);
    return known ? std::optional(ntohl(local.sin_addr.s_addr)) : std::nullopt;
}

} // namespace

std::vector<LocalLink> ReadLocalLinks() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return {};
    }
    // Frees the list on every way out, including an exception from push_back; the names are copied
    // into the links and outlive it.
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
    std::vector<LocalLink> links;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        // An entry without a netmask gets all ones, so it matches its own address alone instead of
        // a whole range.
        links.push_back({i->ifa_name != nullptr ? i->ifa_name : "", HostOrder(i->ifa_addr),
                         i->ifa_netmask != nullptr ? HostOrder(i->ifa_netmask) : 0xFFFFFFFFU,
                         i->ifa_flags});
    }
    return links;
}

bool AnyLinkCanReachTheLan(std::span<const LocalLink> links) {
    // One entry must meet all the conditions itself; an interface that is up and another that has
    // a carrier do not add up.
    return std::ranges::any_of(links, [](const LocalLink& l) {
        return (l.flags & IFF_UP) != 0 && (l.flags & IFF_RUNNING) != 0 &&
               (l.flags & IFF_LOOPBACK) == 0 && l.address != 0;
    });
}

std::optional<std::string> LinkNameFor(std::uint32_t address, std::span<const LocalLink> links) {
    const LocalLink* best = nullptr;
    for (const LocalLink& l : links) {
        if ((address & l.mask) == (l.address & l.mask) &&
            (best == nullptr || std::popcount(l.mask) > std::popcount(best->mask))) {
            best = &l;
        }
    }
    if (best != nullptr) {
        return best->name;
    }
    const auto source = RouteSource(address);
    if (!source) {
        return std::nullopt;
    }
    // The route gives a source address, not a name, so the name comes from the link that owns that
    // address; if the list lacks it, the result is empty.
    for (const LocalLink& l : links) {
        if (l.address == *source) {
            return l.name;
        }
    }
    return std::nullopt;
}
