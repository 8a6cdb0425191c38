// The kernel's neighbour table as the finder reads it, in the private network: entries in
// every state put there by the test, read by netlink and from /proc/net/arp.
#include "discovery/NeighbourTable.h"

#include "support/IpCommand.h"
#include "support/Subprocess.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Addresses = std::vector<std::uint32_t>;
using Set = std::set<std::uint32_t>;

std::string ProcArp() {
    std::ifstream file("/proc/net/arp");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Set AsSet(const Addresses& a) {
    return {a.begin(), a.end()};
}

std::ptrdiff_t IndexOf(const Addresses& a, std::uint32_t address) {
    const auto i = std::find(a.begin(), a.end(), address);
    return i == a.end() ? -1 : i - a.begin();
}

// Every state a neighbour entry can be put in by hand: those with a hardware address are
// listed, those still resolving or given up are not.
TEST(NeighbourTable, ListsTheResolvedNeighboursOnly) {
    const zeltest::StaticNeighbours entries({
        "10.77.0.50 lladdr 02:00:00:00:00:50 nud permanent dev ztbr0",
        "10.77.0.51 lladdr 02:00:00:00:00:51 nud stale dev ztbr0",
        "10.77.0.52 nud incomplete dev ztbr0",
        "10.77.0.53 nud failed dev ztbr0",
        "10.77.0.55 lladdr 02:00:00:00:00:55 nud reachable dev ztbr0",
        "10.77.0.56 lladdr 02:00:00:00:00:56 nud delay dev ztbr0",
        "10.77.0.57 lladdr 02:00:00:00:00:57 nud probe dev ztbr0",
        "172.17.0.9 lladdr 02:00:00:00:00:09 nud permanent dev ztdock0",
    });
    ASSERT_TRUE(entries.Added());
    const auto ip = [](std::uint32_t last) { return 0x0A4D0000U | last; };
    const Set added = {ip(50), ip(51), ip(52), ip(53), ip(55), ip(56), ip(57), 0xAC110009};
    const Set resolved = {ip(50), ip(51), ip(55), ip(56), ip(57), 0xAC110009};

    const auto byNetlink = ReadNeighboursByNetlink();
    ASSERT_TRUE(byNetlink.has_value());
    const Addresses fromProc = ParseArpTable(ProcArp());
    const Addresses chosen = ReadNeighbourTable();
    for (const auto& [how, read] :
         {std::pair{"netlink", *byNetlink}, std::pair{"/proc/net/arp", fromProc},
          std::pair{"ReadNeighbourTable", chosen}}) {
        SCOPED_TRACE(how);
        Set ours;
        std::copy_if(read.begin(), read.end(), std::inserter(ours, ours.end()),
                     [&](std::uint32_t a) { return added.count(a) != 0; });
        EXPECT_EQ(ours, resolved);
        EXPECT_EQ(AsSet(read).size(), read.size()) << "each address once";
    }
}

// The finder can probe only so many: the entry that changed last, as a unit's that has
// just asked for our address, comes first.
TEST(NeighbourTable, ByNetlinkTheMostRecentlyChangedComeFirst) {
    const zeltest::StaticNeighbours older(
        {"10.77.0.60 lladdr 02:00:00:00:00:60 nud permanent dev ztbr0",
         "10.77.0.61 lladdr 02:00:00:00:00:61 nud stale dev ztbr0"});
    ASSERT_TRUE(older.Added());
    std::this_thread::sleep_for(50ms); // the kernel counts in steps of 10 ms
    const zeltest::StaticNeighbours newer(
        {"10.77.0.62 lladdr 02:00:00:00:00:62 nud stale dev ztbr0"});
    ASSERT_TRUE(newer.Added());
    const auto read = ReadNeighboursByNetlink();
    ASSERT_TRUE(read.has_value());
    const auto newest = IndexOf(*read, 0x0A4D003E);
    ASSERT_GE(newest, 0);
    EXPECT_LT(newest, IndexOf(*read, 0x0A4D003C));
    EXPECT_LT(newest, IndexOf(*read, 0x0A4D003D));
}

// A neighbour learnt the way a unit's entry is: the unit on host B sends us a datagram,
// and to do so asks for our hardware address first.
TEST(NeighbourTable, AHostThatAskedForOurAddressIsListed) {
    const auto before = ReadNeighbourTable();
    EXPECT_EQ(IndexOf(before, zeltest::Ipv4(zeltest::HostAddress(zeltest::UnitHost::B))), -1);
    std::vector<std::string> send = zeltest::OnHost(zeltest::UnitHost::B);
    send.insert(send.end(), {"bash", "-c", "echo hello >/dev/udp/" + zeltest::LanAddress() + "/9"});
    zeltest::Subprocess sender(send);
    ASSERT_TRUE(sender.Wait(5s).has_value());
    bool listed = false;
    for (int i = 0; i < 100 && !listed; ++i) {
        listed = IndexOf(ReadNeighbourTable(),
                         zeltest::Ipv4(zeltest::HostAddress(zeltest::UnitHost::B))) >= 0;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(listed);
}

TEST(NeighbourTable, ProcArpTextComplete) {
    const std::string text =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "10.77.0.2        0x1         0x2         f2:c5:bb:ed:c7:13     *        ztbr0\n"
        "10.77.0.52       0x1         0x0         00:00:00:00:00:00     *        ztbr0\n"
        "10.77.0.50       0x1         0x6         02:00:00:00:00:50     *        ztbr0\n"
        "not an address   0x1         0x2         02:00:00:00:00:51     *        ztbr0\n"
        "10.77.0.3\n"
        "\n"
        "192.168.1.1      0x1         0x2         02:00:00:00:00:01     *        eth0\n";
    EXPECT_EQ(ParseArpTable(text), (Addresses{0x0A4D0002, 0x0A4D0032, 0xC0A80101}));
    EXPECT_TRUE(ParseArpTable("").empty());
    EXPECT_TRUE(ParseArpTable("IP address HW type Flags HW address Mask Device\n").empty());
}

} // namespace
