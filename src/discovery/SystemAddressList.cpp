#include "discovery/SystemAddressList.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>

namespace {

std::uint32_t HostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

} // namespace

std::optional<std::vector<SystemAddressRow>> ReadSystemAddressRows() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
    std::vector<SystemAddressRow> rows;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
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

std::optional<std::vector<InterfaceAddress>> ReadSystemAddressList() {
    const auto rows = ReadSystemAddressRows();
    if (!rows) {
        return std::nullopt;
    }
    return ReachableInterfaces(*rows);
}
