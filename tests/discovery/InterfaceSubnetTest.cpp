/*
 * Hand-built interface lists go to IsOnInterfaceSubnet and AdmittingInterface, which must agree on
 * the reply sources let in; the second also tells on which address of ours. Addresses and masks
 * are plain numbers with the first octet in the top byte. An empty list and a 0/0 entry stand for
 * interfaces that could not be told: both functions then let the sample source in, and the
 * admitting address is 0.
 */
#include "discovery/InterfaceSubnet.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(InterfaceSubnet, AReplyMustComeFromTheSubnetOfAnInterface) {
    const std::vector<InterfaceAddress> lan = {{0x0A4D0001, 0xFFFFFF00}}; // 10.77.0.1/24
    const std::vector<InterfaceAddress> lanAndVpn = {
        {0xC0A80114, 0xFFFFFF00}, // 192.168.1.20/24
        {0x0A080003, 0xFFFF0000}, // 10.8.0.3/16, a VPN
    };
    // A source matches where it equals the interface's address under the mask: 0x0A4D00FE &
    // 0xFFFFFF00 is 0x0A4D0000, as for 0x0A4D0001, but 0x0A4D0102 gives 0x0A4D0100.
    const struct {
        const char* why;
        std::uint32_t source;
        std::vector<InterfaceAddress> interfaces;
        bool accepted;
    } cases[] = {
        {"unit on the LAN", 0x0A4D0002, lan, true},
        {"the subnet's last host", 0x0A4D00FE, lan, true},
        {"the next subnet up", 0x0A4D0102, lan, false},
        {"a public address", 0x5DB8D822, lan, false},
        {"same host part, other network", 0x0B4D0002, lan, false},
        {"the second interface's subnet", 0x0A08FF01, lanAndVpn, true},
        {"the first interface's subnet", 0xC0A80102, lanAndVpn, true},
        {"neither subnet", 0xC0A80202, lanAndVpn, false},
        {"a host mask takes only the interface itself",
         0x7F000002,
         {{0x7F000001, 0xFFFFFFFF}},
         false},
        {"the interface itself under a host mask", 0x7F000001, {{0x7F000001, 0xFFFFFFFF}}, true},
        {"the catch-all entry of a failed read", 0x5DB8D822, {{0, 0}}, true},
        {"no interfaces: nothing to hold the source against", 0x5DB8D822, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOnInterfaceSubnet(c.source, c.interfaces), c.accepted) << c.why;
    }
}

// Which of our addresses admitted the sender: the interface of the narrowest subnet that
// holds it; 0 where no interface of ours is known.
TEST(InterfaceSubnet, TheNarrowestSubnetNamesTheInterface) {
    const std::vector<InterfaceAddress> nested = {
        {0x0A000001, 0xFF000000}, // 10.0.0.1/8
        {0x0A4D0001, 0xFFFFFF00}, // 10.77.0.1/24
        {0x0A4D0009, 0xFFFFFF00}, // 10.77.0.9/24, a second address on the same subnet
    };
    const struct {
        const char* why;
        std::uint32_t source;
        std::vector<InterfaceAddress> interfaces;
        // nullopt is a refusal, 0 an acceptance without an address of ours, so the two must stay
        // distinct.
        std::optional<std::uint32_t> admitted;
    } cases[] = {
        {"on the /24", 0x0A4D0002, nested, 0x0A4D0001},
        {"only on the /8", 0x0A010101, nested, 0x0A000001},
        {"on neither", 0xC0A80102, nested, std::nullopt},
        {"a unit named by its address", 0x0A4D0002, {{0x0A4D0002, 0xFFFFFFFF}}, 0},
        {"no interfaces", 0x0A4D0002, {}, 0},
        {"the catch-all entry of a failed read", 0x0A4D0002, {{0, 0}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdmittingInterface(c.source, c.interfaces), c.admitted) << c.why;
    }
}

} // namespace
