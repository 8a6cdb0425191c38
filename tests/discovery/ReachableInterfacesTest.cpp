/*
 * Checks which rows of a system address list are kept for the search, using hand-written rows.
 * ReachableInterfaces judges a row by its flags and its mask and returns the addresses that
 * qualify in input order, or those of all rows when none does. The last test feeds such a result
 * to a CLocalAddressTable, which applies a further rule of its own, by address.
 */
#include "discovery/CLocalAddressTable.h"
#include "discovery/SystemAddressList.h"

#include <net/if.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<SystemAddressRow>;
using Entries = std::vector<InterfaceAddress>;

constexpr unsigned int kRunning = IFF_UP | IFF_RUNNING | IFF_BROADCAST;
constexpr InterfaceAddress kLoopback{0x7F000001, 0xFF000000};
constexpr InterfaceAddress kLan{0xC0A80114, 0xFFFFFF00};    // 192.168.1.20/24
constexpr InterfaceAddress kWifi{0xC0A80214, 0xFFFFFF00};   // 192.168.2.20/24
constexpr InterfaceAddress kDocker{0xAC110001, 0xFFFF0000}; // 172.17.0.1/16
constexpr InterfaceAddress kVpn{0x0A080006, 0xFFFFFFFF};    // 10.8.0.6/32

const SystemAddressRow kLo{kLoopback, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, "lo"};
const SystemAddressRow kEth{kLan, kRunning, "eth0"};
const SystemAddressRow kWlan{kWifi, kRunning, "wlan0"};
// Up but without IFF_RUNNING, as a bridge with nothing attached reports itself.
const SystemAddressRow kDockerNoCarrier{kDocker, IFF_UP | IFF_BROADCAST, "docker0"};
// Two things set this row apart, the point-to-point flag and the /32 mask; the eth1 row with the
// same address shows that the mask alone is enough to drop it.
const SystemAddressRow kWireGuard{kVpn, IFF_UP | IFF_RUNNING | IFF_POINTOPOINT, "wg0"};

TEST(ReachableInterfaces, OnlyInterfacesThatCanReachAUnitInTheSystemsOrder) {
    // Rows that expect something to be dropped also hold one that qualifies, usually kEth. Without
    // it the fallback would return the dropped row as well.
    const struct {
        const char* why;
        Rows rows;
        Entries expected;
    } cases[] = {
        {"a desktop with Docker and a VPN ahead of the LAN",
         {kLo, kDockerNoCarrier, kWireGuard, kEth},
         {kLan}},
        {"two LANs stay in the system's order", {kWlan, kLo, kEth}, {kWifi, kLan}},
        {"an interface that is down", {{kWifi, IFF_BROADCAST, "wlan0"}, kEth}, {kLan}},
        {"up without a carrier", {{kWifi, IFF_UP, "wlan0"}, kEth}, {kLan}},
        {"loopback by its flag, whatever its address",
         {{{0x0A000001, 0xFF000000}, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, "lo"}, kEth},
         {kLan}},
        {"a /32 on an Ethernet card", {{kVpn, kRunning, "eth1"}, kEth}, {kLan}},
        {"a /31 link has a peer",
         {{{0x0A000000, 0xFFFFFFFE}, kRunning, "eth1"}},
         {{0x0A000000, 0xFFFFFFFE}}},
        // Nothing qualifies: every row, as before, so an odd machine is no worse off.
        {"only what cannot reach a unit",
         {kLo, kDockerNoCarrier, kWireGuard},
         {kLoopback, kDocker, kVpn}},
        {"nothing at all", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReachableInterfaces(c.rows), c.expected) << c.why;
    }
}

// The table built on the fallback is the table as it always was: 127.0.0.1 alone left out.
TEST(ReachableInterfaces, WithNothingReachableTheTableLeavesOutOnly127001) {
    // None of these three qualifies: two are loopback and the bridge is not running. The fallback
    // therefore hands all of them to the table.
    const Rows rows = {
        kLo, {{0x7F000002, 0xFF000000}, kRunning | IFF_LOOPBACK, "lo"}, kDockerNoCarrier};
    // The source captures rows by reference, so rows must outlive the table's use of it.
    CLocalAddressTable table([&] { return std::optional(ReachableInterfaces(rows)); });
    // Starting values that a successful Read must replace.
    std::int32_t count = -1;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(Entries(entries, entries + count), (Entries{{0x7F000002, 0xFF000000}, kDocker}));
}

} // namespace
