#include "discovery/SystemAddressList.h"

#include "discovery/CLocalAddressTable.h"
#include "support/Subprocess.h"

#include <algorithm>
#include <chrono>
#include <net/if.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<InterfaceAddress>;

const InterfaceAddress kLan{0x0A4D0001, 0xFFFFFF00};      // ztbr0
const InterfaceAddress kLoopback{0x7F000001, 0xFF000000}; // lo
const InterfaceAddress kDocker{0xAC110001, 0xFFFF0000};   // ztdock0, no carrier
const InterfaceAddress kVpn{0x0A080006, 0xFFFFFFFF};      // ztvpn0, a /32
const InterfaceAddress kEmptyLan{0xC0A83801, 0xFFFFFF00}; // ztvm0, a LAN with no unit

bool Ip(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"ip"};
    command.insert(command.end(), args.begin(), args.end());
    zeltest::Subprocess ip(command);
    const auto status = ip.Wait(std::chrono::seconds(5));
    return status && *status == 0;
}

Rows TableOfTheSystem() {
    CLocalAddressTable table;
    std::int32_t count = -1;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    return entries != nullptr ? Rows(entries, entries + std::max(count, 0)) : Rows{};
}

// Where `name` stands in the system's list, and the row there.
struct Found {
    std::ptrdiff_t index = -1;
    SystemAddressRow row;
};
Found Find(const std::vector<SystemAddressRow>& rows, const std::string& name) {
    const auto i = std::find_if(rows.begin(), rows.end(),
                                [&](const SystemAddressRow& r) { return r.name == name; });
    return i == rows.end() ? Found{} : Found{i - rows.begin(), *i};
}

// The private test network lists loopback, a bridge with nothing on it, a /32 and an empty
// LAN ahead of the test LAN, as a desktop with Docker, a VPN and a virtual machine's
// network does; the table holds the two LANs.
TEST(SystemAddressList, ListsEveryAddressButTheTableOnlyTheLan) {
    const auto rows = ReadSystemAddressRows();
    ASSERT_TRUE(rows.has_value());
    const Found lo = Find(*rows, "lo");
    const Found docker = Find(*rows, "ztdock0");
    const Found vpn = Find(*rows, "ztvpn0");
    const Found empty = Find(*rows, "ztvm0");
    const Found lan = Find(*rows, "ztbr0");
    ASSERT_GE(empty.index, 0);
    ASSERT_GE(lo.index, 0);
    ASSERT_GE(docker.index, 0);
    ASSERT_GE(vpn.index, 0);
    ASSERT_GE(lan.index, 0);
    EXPECT_EQ(lo.row.entry, kLoopback);
    EXPECT_NE(lo.row.flags & IFF_LOOPBACK, 0U);
    EXPECT_EQ(docker.row.entry, kDocker);
    EXPECT_NE(docker.row.flags & IFF_UP, 0U);
    EXPECT_EQ(docker.row.flags & IFF_RUNNING, 0U) << "the empty bridge has a carrier";
    EXPECT_EQ(vpn.row.entry, kVpn);
    EXPECT_NE(vpn.row.flags & IFF_RUNNING, 0U);
    EXPECT_EQ(empty.row.entry, kEmptyLan);
    EXPECT_NE(empty.row.flags & IFF_RUNNING, 0U);
    EXPECT_EQ(lan.row.entry, kLan);
    EXPECT_LT(docker.index, lan.index);
    EXPECT_LT(vpn.index, lan.index);
    EXPECT_LT(empty.index, lan.index);

    EXPECT_EQ(ReadSystemAddressList(), std::optional(Rows{kEmptyLan, kLan}));
    EXPECT_EQ(TableOfTheSystem(), (Rows{kEmptyLan, kLan}));
}

// Both LANs taken down too: no interface can reach a unit, and the table is the one every
// address makes, 127.0.0.1 alone left out, in the system's order.
TEST(SystemAddressList, WithNoInterfaceThatCanReachAUnitEveryAddressIsSearched) {
    ASSERT_TRUE(Ip({"link", "set", "ztbr0", "down"}));
    ASSERT_TRUE(Ip({"link", "set", "ztvm0", "down"}));
    const auto system = ReadSystemAddressList();
    const Rows table = TableOfTheSystem();
    ASSERT_TRUE(Ip({"link", "set", "ztvm0", "up"}));
    ASSERT_TRUE(Ip({"link", "set", "ztbr0", "up"}));

    ASSERT_TRUE(system.has_value());
    Rows everyAddress;
    for (const SystemAddressRow& row : ReadSystemAddressRowsOrEmpty()) {
        everyAddress.push_back(row.entry);
    }
    EXPECT_EQ(*system, everyAddress);
    EXPECT_EQ(table, (Rows{kDocker, kVpn, kEmptyLan, kLan}));
}

} // namespace
