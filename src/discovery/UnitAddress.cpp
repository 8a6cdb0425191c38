#include "discovery/UnitAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <string>

namespace {
constexpr std::uint32_t kHostMask = 0xFFFFFFFFU;
// In a /31 or /32 subnet every address is a host's: nothing to refuse.
constexpr std::uint32_t kWidestHostOnlyMask = 0xFFFFFFFEU;
} // namespace

UnitAddressCheck CheckUnitAddress(std::string_view text,
                                  std::span<const InterfaceAddress> interfaces) {
    UnitAddressCheck check;
    in_addr parsed{};
    // inet_pton takes only four decimal parts, without leading zeros or spaces.
    if (text.find('\0') != std::string_view::npos ||
        ::inet_pton(AF_INET, std::string(text).c_str(), &parsed) != 1) {
        return check;
    }
    check.address = ntohl(parsed.s_addr);
    const std::uint32_t a = check.address;
    if ((a >> 24) == 0) {
        check.problem = UnitAddressProblem::ThisNetwork;
    } else if ((a >> 24) == 127) {
        check.problem = UnitAddressProblem::Loopback;
    } else if ((a >> 28) == 0xE) {
        check.problem = UnitAddressProblem::Multicast;
    } else if (a == kHostMask) {
        check.problem = UnitAddressProblem::LimitedBroadcast;
    } else if ((a >> 28) == 0xF) {
        check.problem = UnitAddressProblem::Reserved;
    } else if (std::ranges::any_of(interfaces,
                                   [a](const InterfaceAddress& i) { return i.address == a; })) {
        // This computer is not the unit: a probe there would reach only itself.
        check.problem = UnitAddressProblem::OwnAddress;
    } else {
        check.problem = UnitAddressProblem::None;
        for (const InterfaceAddress& i : interfaces) {
            if (i.mask >= kWidestHostOnlyMask || (a & i.mask) != (i.address & i.mask)) {
                continue;
            }
            check.subnet = {i.address & i.mask, i.mask};
            if (a == (i.address | ~i.mask)) {
                check.problem = UnitAddressProblem::SubnetBroadcast;
                break;
            }
            if (a == (i.address & i.mask)) {
                check.problem = UnitAddressProblem::SubnetNetwork;
                break;
            }
        }
    }
    if (check.problem != UnitAddressProblem::SubnetBroadcast &&
        check.problem != UnitAddressProblem::SubnetNetwork) {
        check.subnet = {};
    }
    return check;
}

InterfaceAddress UnicastTarget(std::uint32_t address) {
    // With all mask bits set, address | ~mask is the address itself.
    return {address, kHostMask};
}
