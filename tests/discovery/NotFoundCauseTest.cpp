// Why a search found nothing, and which typed addresses may be a unit's: the checks both
// front ends share.
#include "discovery/NotFoundCause.h"

#include "discovery/DiscoveryDatagram.h"
#include "discovery/NotFoundTexts.h"
#include "discovery/PortHolder.h"
#include "discovery/SystemAddressList.h"
#include "discovery/UnitAddress.h"
#include "platform/TerminalText.h"
#include "support/IpCommand.h"
#include "support/Subprocess.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <net/if.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Problem = UnitAddressProblem;
namespace fs = std::filesystem;

// The computer's own addresses are refused too, on a /31 or /32 as well.
TEST(UnitAddress, FixedRangesAndTheLocalSubnetsEdgesAreRefused) {
    // The prefix lengths are chosen for their edges: a /24 and a /30 have a network and a
    // broadcast address to refuse, a /31 and a /32 have neither.
    const std::vector<InterfaceAddress> subnets = {
        {0xC0A80105, 0xFFFFFF00}, // 192.168.1.5/24
        {0xAC100001, 0xFFFFFFFC}, // 172.16.0.1/30
        {0xAC100102, 0xFFFFFFFE}, // 172.16.1.2/31: both addresses are hosts
        {0x0A080001, 0xFFFFFFFF}, // 10.8.0.1/32
    };
    const struct {
        const char* text = nullptr;
        std::uint32_t address = 0;
        Problem problem = Problem::None;
        InterfaceAddress subnet;
    } cases[] = {
        {"192.168.1.20", 0xC0A80114, Problem::None, {}},
        {"192.168.1.5", 0xC0A80105, Problem::OwnAddress, {}},
        {"192.168.1.255", 0xC0A801FF, Problem::SubnetBroadcast, {0xC0A80100, 0xFFFFFF00}},
        {"192.168.1.0", 0xC0A80100, Problem::SubnetNetwork, {0xC0A80100, 0xFFFFFF00}},
        {"192.168.2.255", 0xC0A802FF, Problem::None, {}},
        {"172.16.0.3", 0xAC100003, Problem::SubnetBroadcast, {0xAC100000, 0xFFFFFFFC}},
        {"172.16.0.0", 0xAC100000, Problem::SubnetNetwork, {0xAC100000, 0xFFFFFFFC}},
        {"172.16.0.2", 0xAC100002, Problem::None, {}},
        {"172.16.1.2", 0xAC100102, Problem::OwnAddress, {}},
        {"172.16.0.1", 0xAC100001, Problem::OwnAddress, {}},
        {"172.16.1.3", 0xAC100103, Problem::None, {}},
        {"10.8.0.1", 0x0A080001, Problem::OwnAddress, {}},
        {"10.8.0.2", 0x0A080002, Problem::None, {}},
        {"0.0.0.0", 0, Problem::ThisNetwork, {}},
        {"0.255.1.2", 0x00FF0102, Problem::ThisNetwork, {}},
        {"127.0.0.1", 0x7F000001, Problem::Loopback, {}},
        {"127.255.255.254", 0x7FFFFFFE, Problem::Loopback, {}},
        {"224.0.0.251", 0xE00000FB, Problem::Multicast, {}},
        {"239.255.255.250", 0xEFFFFFFA, Problem::Multicast, {}},
        {"240.0.0.1", 0xF0000001, Problem::Reserved, {}},
        {"255.255.255.254", 0xFFFFFFFE, Problem::Reserved, {}},
        {"255.255.255.255", 0xFFFFFFFF, Problem::LimitedBroadcast, {}},
        {"1.0.0.0", 0x01000000, Problem::None, {}},
        {"223.255.255.255", 0xDFFFFFFF, Problem::None, {}},
        {"", 0, Problem::NotAnAddress, {}},
        {"10.77.0", 0, Problem::NotAnAddress, {}},
        {"10.77.0.256", 0, Problem::NotAnAddress, {}},
        {"010.77.0.2", 0, Problem::NotAnAddress, {}},
        {"10.77.0.2 ", 0, Problem::NotAnAddress, {}},
        {"0x0a.77.0.2", 0, Problem::NotAnAddress, {}},
        {"unit.local", 0, Problem::NotAnAddress, {}},
        {"::ffff:10.77.0.2", 0, Problem::NotAnAddress, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const UnitAddressCheck check = CheckUnitAddress(c.text, subnets);
        EXPECT_EQ(check.problem, c.problem);
        if (c.problem != Problem::NotAnAddress) {
            EXPECT_EQ(check.address, c.address);
        }
        EXPECT_EQ(check.subnet, c.subnet);
    }
    // A NUL inside the text is no address, whatever follows it.
    EXPECT_EQ(CheckUnitAddress(std::string_view("10.77.0.2\0", 10), subnets).problem,
              Problem::NotAnAddress);
    // A named unit is probed at its address alone.
    EXPECT_EQ(UnicastTarget(0x0A4D0002), (InterfaceAddress{0x0A4D0002, 0xFFFFFFFF}));
}

// A /proc of files: the socket tables and the processes' descriptors, as the kernel
// shows them.
class FakeProc {
public:
    // The net directory has to exist before Table() runs: an ofstream creates no directories and
    // would fail without a word, leaving the test with no table.
    FakeProc() { fs::create_directories(Root() / "net"); }
    fs::path Root() const { return fs::path(m_dir.path().toStdString()); }
    // Writes the heading line first, as the kernel does, so a reader has to skip it. The rows must
    // bring their own line ends; empty rows make a table without sockets. A second call with the
    // same name replaces the table.
    void Table(const char* name, const std::string& rows) {
        std::ofstream(Root() / "net" / name)
            << "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   "
               "uid  timeout inode ref pointer drops\n"
            << rows;
    }
    // Lays out one process directory, its descriptors numbered from 0 in the order given. A second
    // call with the same pid and descriptors would throw, as the links exist already.
    void Process(int pid, const std::string& cmdline, const std::string& comm,
                 const std::vector<std::string>& fds) {
        const fs::path dir = Root() / std::to_string(pid);
        fs::create_directories(dir / "fd");
        // The stream writes the string's full length, so the NULs that separate and end the
        // arguments reach the file.
        std::ofstream(dir / "cmdline", std::ios::binary) << cmdline;
        std::ofstream(dir / "comm") << comm << "\n";
        int n = 0;
        for (const std::string& target : fds) {
            // A target such as socket:[7777] names no file, so the link dangles, as it may: what
            // counts is the link's text, which a reader has to get by reading the link, not by
            // following it.
            fs::create_symlink(target, dir / "fd" / std::to_string(n++));
        }
    }

private:
    // Owns the tree and removes it on destruction, so a path from Root() is of use only while the
    // FakeProc lives.
    QTemporaryDir m_dir;
};

// 0x2F48 is 12104.
const std::string kOtherRow = "  12: 00000000:2F47 00000000:0000 07 00000000:00000000 00:00000000 "
                              "00000000  1000        0 5550 2 0000000000000000 0\n";
// The fields that matter are the local port, the owner 1001 and the inode 7777. The address is the
// kernel's 32-bit value in hex, which on a little-endian machine reads backwards: 0100A8C0 is
// 192.168.0.1. The row before it differs in port by one, 2F47 being 12103.
const std::string kHeldRow = "  13: 0100A8C0:2F48 00000000:0000 07 00000000:00000000 00:00000000 "
                             "00000000  1001        0 7777 2 0000000000000000 0\n";
// An IPv6 address takes 32 hex digits instead of 8, so the port stands further to the right than
// in the udp rows.
const std::string kHeld6Row =
    "  14: 00000000000000000000000000000000:2F48 00000000000000000000000000000000:0000 07 "
    "00000000:00000000 00:00000000 00000000  1002        0 8888 2 0000000000000000 0\n";

// The socket's inode joins the two halves of the search: port 12104 is 2F48, its row gives uid
// 1001 and inode 7777, and the link socket:[7777] under fd/1 of process 200 gives the PID. Process
// 100 is a decoy that holds the socket on the neighbouring port.
TEST(PortHolder, TheProcessHoldingTheSocketIsNamedWhereProcTellsIt) {
    FakeProc proc;
    proc.Table("udp", kOtherRow + kHeldRow);
    proc.Table("udp6", "");
    // The explicit lengths, 19 here and 27 below, keep the NULs inside the text; built from the
    // literal alone, the string would end at the first one.
    proc.Process(100, std::string("/usr/bin/other\0--x\0", 19), "other", {"socket:[5550]"});
    proc.Process(200, std::string("/opt/tools/squatter\0--port\0", 27), "squatter",
                 {"/dev/null", "socket:[7777]"});
    const auto holder = FindUdpPortHolder(12104, proc.Root());
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->uid, 1001U);
    EXPECT_EQ(holder->pid, 200);
    EXPECT_EQ(holder->program, "squatter");
    EXPECT_EQ(NotFoundHint("zel-update", {NotFoundCause::Kind::PortInUse, holder},
                           platform::TerminalText(false)),
              "zel-update: UDP port 12104 is in use by another program, squatter (PID 200), so "
              "no answer can reach this one. Quit that program and try again.");
}

TEST(PortHolder, WhatProcDoesNotTellStaysUnnamed) {
    // An IPv6 socket on the port (it takes the IPv4 port too); its process shows nothing
    // (another user's descriptors), so only its owner is known.
    FakeProc proc;
    proc.Table("udp", kOtherRow);
    proc.Table("udp6", kHeld6Row);
    // This process has a descriptor, but its inode 1 is in neither table, so it must not be taken
    // for the holder.
    proc.Process(300, "", "kernel-ish", {"socket:[1]"});
    const auto holder = FindUdpPortHolder(12104, proc.Root());
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->uid, 1002U);
    // 0 stands for an unknown process; the owner is still known, as it comes from the table's row
    // and not from a process directory.
    EXPECT_EQ(holder->pid, 0);
    // The sentence about another user is expected only while uid 1002 is not our own. The name
    // comes from UserName, since the account may or may not exist on the machine that runs the
    // test.
    if (::getuid() != 1002) {
        EXPECT_EQ(NotFoundHint("zel-update", {NotFoundCause::Kind::PortInUse, holder},
                               platform::TerminalText(false)),
                  "zel-update: UDP port 12104 is in use by a program of the user " +
                      UserName(1002) +
                      ", so no answer can reach this one. Have that program "
                      "quit and try again.");
    }
    // A process whose command line is empty goes by its short name.
    proc.Process(400, "", "holder", {"socket:[8888]"});
    // The tables are unchanged, but inode 8888 of the udp6 row now has a process that shows it, so
    // the same query gets a name.
    EXPECT_EQ(FindUdpPortHolder(12104, proc.Root())->program, "holder");
    // Nobody on the port, or no table at all.
    EXPECT_FALSE(FindUdpPortHolder(12105, proc.Root()).has_value());
    // A root that does not exist gives the same empty result as a free port, not an error.
    EXPECT_FALSE(FindUdpPortHolder(12104, proc.Root() / "missing").has_value());
    // A holder nothing is known of is another program.
    EXPECT_EQ(NotFoundHint("zel-update", {NotFoundCause::Kind::PortInUse, PortHolder{}},
                           platform::TerminalText(false)),
              "zel-update: UDP port 12104 is in use by another program, so no answer can reach "
              "this one. Quit that program and try again.");
}

// The real /proc: a process of this user holding the port on the test LAN is found.
TEST(PortHolder, AProcessOnThePortIsFoundInTheRealProc) {
    // The simulator's path comes from the environment; without it the test fails here instead of
    // trying to start a null path.
    const char* sim = std::getenv("ZEL_UNIT_SIM");
    ASSERT_NE(sim, nullptr);
    zeltest::Subprocess squatter({sim, "--udp-port=12104", "--no-http"});
    // A process just started may not have bound the port yet, so the lookup waits for its ready
    // line, for 10 seconds at the most.
    ASSERT_TRUE(squatter.WaitForLine([](const std::string& l) { return l == "ready"; }, 10s));
    const auto holder = FindUdpPortHolder(DiscoveryDatagram::kFinderPort);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, squatter.Pid());
    EXPECT_EQ(holder->program, "zel-unit-sim");
    // The simulator is our child and runs under our uid, which is what lets us read its
    // descriptors and learn the PID.
    EXPECT_EQ(holder->uid, ::getuid());

    // The cause of a search that could not bind the port names it.
    const auto cause = NotFoundCause::Diagnose(EADDRINUSE, 1, ReadSystemAddressRowsOrEmpty());
    EXPECT_EQ(cause.kind, NotFoundCause::Kind::PortInUse);
    ASSERT_TRUE(cause.holder.has_value());
    EXPECT_EQ(cause.holder->pid, squatter.Pid());
    // As the window writes it to standard error: in the terminal's words, Japanese or, where
    // the terminal cannot show it, English in ASCII.
    const std::string pid = std::to_string(squatter.Pid());
    EXPECT_EQ(
        NotFoundHint("zel-updater", cause, platform::TerminalText(true)),
        "zel-updater: UDPポート12104を別のプログラム「zel-unit-sim」（PID " + pid +
            "）が使用しているため、応答を受け取れません。そのプログラムを終了してから、もう一度"
            "お試しください。");
    EXPECT_EQ(NotFoundHint("zel-updater", cause, platform::TerminalText(false)),
              "zel-updater: UDP port 12104 is in use by another program, zel-unit-sim (PID " + pid +
                  "), so no answer can reach this one. Quit that program and try again.");
    // With the simulator gone the port must come up free, which also shows that the holder found
    // above was the simulator and no leftover entry.
    squatter.Stop();
    EXPECT_FALSE(FindUdpPortHolder(DiscoveryDatagram::kFinderPort).has_value());
}

// Datagrams that came to the port but held no unit's reply (a flood of junk) rule out a
// firewall that drops what comes in: the cause names them instead, after the port and the
// interfaces.
TEST(NotFoundCause, PortThenInterfacesThenOtherDatagramsThenTheFirewall) {
    // Of these four rows only lan can carry a search. Loopback is up and running but leads
    // nowhere, unplugged is up without IFF_RUNNING, which means no carrier, and down has no flag
    // set though it keeps its address.
    const SystemAddressRow lan{{0xC0A80105, 0xFFFFFF00}, IFF_UP | IFF_RUNNING, "eth0"};
    const SystemAddressRow loopback{
        {0x7F000001, 0xFF000000}, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, "lo"};
    const SystemAddressRow unplugged{{0xC0A80205, 0xFFFFFF00}, IFF_UP, "eth1"};
    const SystemAddressRow down{{0xC0A80305, 0xFFFFFF00}, 0, "wlan0"};
    using Kind = NotFoundCause::Kind;
    const struct {
        const char* why;
        // The errno of the failed socket, 0 where it worked. EADDRINUSE alone leads to PortInUse;
        // EMFILE falls through to the later checks.
        int portError;
        int searched;
        std::vector<SystemAddressRow> links;
        // First the datagrams that came, then how many of them held a unit's reply. {4000000, 0}
        // is junk alone; in {4000, 1} a single reply is enough to take the cause back to Firewall.
        FinderTraffic traffic;
        Kind kind;
    } cases[] = {
        {"the LAN is up", 0, 1, {loopback, lan}, {}, Kind::Firewall},
        {"only loopback", 0, 1, {loopback}, {}, Kind::NoInterface},
        {"no carrier, or down", 0, 2, {loopback, unplugged, down}, {}, Kind::NoInterface},
        {"nothing was searched", 0, 0, {lan}, {}, Kind::NoInterface},
        {"nothing listed", 0, 1, {}, {}, Kind::NoInterface},
        {"the port first", EADDRINUSE, 0, {}, {}, Kind::PortInUse},
        {"another failure of the socket is no port in use", EMFILE, 1, {lan}, {}, Kind::Firewall},
        {"datagrams, none a unit's reply",
         0,
         1,
         {loopback, lan},
         {4000000, 0},
         Kind::OnlyOtherDatagrams},
        {"one datagram is enough", 0, 1, {lan}, {1, 0}, Kind::OnlyOtherDatagrams},
        {"a unit's reply among them (a child unit, a stranger)",
         0,
         1,
         {lan},
         {4000, 1},
         Kind::Firewall},
        {"the port before what came", EADDRINUSE, 1, {lan}, {5, 0}, Kind::PortInUse},
        {"the interfaces before what came", 0, 1, {loopback}, {5, 0}, Kind::NoInterface},
    };
    // The port cases look for a holder too. An empty table in place of the real /proc keeps a
    // process that happens to sit on the port of the test machine out of the result.
    FakeProc empty;
    empty.Table("udp", "");
    for (const auto& c : cases) {
        const NotFoundCause cause =
            NotFoundCause::Diagnose(c.portError, c.searched, c.links, c.traffic, empty.Root());
        EXPECT_EQ(cause.kind, c.kind) << c.why;
        // The count is handed on for the one kind whose hint quotes it. {5, 0} with loopback alone
        // ends as NoInterface, and its count must be 0, not 5.
        EXPECT_EQ(cause.datagrams,
                  c.kind == Kind::OnlyOtherDatagrams ? c.traffic.datagrams : std::uint64_t{0})
            << c.why;
    }
    EXPECT_EQ(
        NotFoundHint("zel-update", {Kind::PortInUse, std::nullopt}, platform::TerminalText(false)),
        "zel-update: UDP port 12104 is in use by another program, so no answer can reach "
        "this one. Quit that program and try again.");
    EXPECT_EQ(NotFoundHint("zel-update", {Kind::NoInterface, std::nullopt},
                           platform::TerminalText(false)),
              "zel-update: No network interface is up with an IPv4 address, so nothing on the LAN "
              "can be reached. Check the network cable or the Wi-Fi connection.");
    // The third member is the number the hint prints, as plain digits without grouping.
    const NotFoundCause flood{Kind::OnlyOtherDatagrams, std::nullopt, 4000000};
    EXPECT_EQ(NotFoundHint("zel-update", flood, platform::TerminalText(false)),
              "zel-update: 4000000 datagrams came to UDP port 12104, but none was a unit's "
              "answer. As they came in, no firewall stops them: another device on the network "
              "sends to this port. Check that the base unit is on and connected to this LAN.");
    EXPECT_EQ(
        NotFoundHint("zel-updater", flood, platform::TerminalText(true)),
        "zel-updater: UDPポート12104にデータグラムが 4000000 個届きましたが、親機の応答は"
        "ありませんでした。届いているので、ファイアウォールは止めていません。ネットワーク上の"
        "別の機器がこのポートに送っています。親機の電源と、このLANへの接続をご確認ください。");
}

TEST(LocalLinks, AUnitIsNamedByTheInterfaceWhoseSubnetHoldsItOrItsRoute) {
    const std::vector<SystemAddressRow> links = {
        {{0x7F000001, 0xFF000000}, IFF_UP | IFF_LOOPBACK, "lo"},
        {{0x0A000001, 0xFF000000}, IFF_UP, "wide0"},
        {{0x0A4D0005, 0xFFFFFF00}, IFF_UP, "narrow0"},
    };
    EXPECT_EQ(LinkNameFor(0x0A4D0002, links), "narrow0"); // the narrowest subnet
    EXPECT_EQ(LinkNameFor(0x0A010101, links), "wide0");
    EXPECT_EQ(LinkNameFor(0x7F000001, links), "lo");
}

// In the private network: the test LAN's interface is listed with its name and flags, and
// an address beyond it is named by the route that leads there.
TEST(LocalLinks, TheSystemsInterfacesAndRoutes) {
    const std::vector<SystemAddressRow> links = ReadSystemAddressRowsOrEmpty();
    const auto lan = std::ranges::find_if(
        links, [](const SystemAddressRow& l) { return l.entry.address == 0x0A4D0001U; });
    ASSERT_NE(lan, links.end());
    EXPECT_EQ(lan->entry.mask, 0xFFFFFF00U);
    EXPECT_NE(lan->flags & IFF_UP, 0U);
    EXPECT_TRUE(AnyLinkCanReachTheLan(links));
    EXPECT_EQ(LinkNameFor(0x0A4D0002, links), lan->name);
    ASSERT_TRUE(zeltest::Ip({"route", "add", "10.88.0.0/16", "via", "10.77.0.2"}));
    // A check that lets the test go on, so that the route is deleted even if the name is wrong.
    EXPECT_EQ(LinkNameFor(0x0A580005, links), lan->name);
    EXPECT_TRUE(zeltest::Ip({"route", "del", "10.88.0.0/16"}));
    // Nowhere to go: no name.
    EXPECT_EQ(LinkNameFor(0x0A590005, links), std::nullopt);
}

} // namespace
