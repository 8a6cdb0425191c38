// The finder against the simulated unit on its own host of the test LAN: real broadcasts
// over the private network, the unit's log for what arrived. An empty LAN (a virtual
// machine's host-only network) is listed ahead of the unit's, as on many desktops.
#include "discovery/CLocalAddressTable.h"
#include "discovery/CUnitFinder.h"
#include "discovery/NotFoundCause.h"
#include "discovery/SystemAddressList.h"
#include "support/HostFirewall.h"
#include "support/IpCommand.h"
#include "support/ProbeCounter.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"
#include "support/UdpPeer.h"
#include "support/WaitUntil.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::SimulatedUnit;
using zeltest::UnitHost;
using zeltest::WaitUntil;
using Clock = std::chrono::steady_clock;

const std::string kBaseProbeHex = "5245504c590100010100ffffffffffff";

std::uint32_t HostA() {
    return zeltest::Ipv4(zeltest::HostAddress(UnitHost::A));
}
std::uint32_t HostB() {
    return zeltest::Ipv4(zeltest::HostAddress(UnitHost::B));
}

constexpr InterfaceAddress kEmptyLan{0xC0A83801, 0xFFFFFF00}; // ztvm0 192.168.56.1/24
constexpr InterfaceAddress kLan{0x0A4D0001, 0xFFFFFF00};      // ztbr0 10.77.0.1/24

// How many of the probes a unit logged went to the test LAN's broadcast address.
std::size_t ToLan(const std::vector<zeltest::SimEvent>& received) {
    return static_cast<std::size_t>(
        std::count_if(received.begin(), received.end(),
                      [](const zeltest::SimEvent& e) { return e["to"] == "10.77.0.255"; }));
}

long long Ms(Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// The finder's time at ten times the real speed: its waits a tenth as long, its clock's
// seconds a tenth of a second.
FinderRuntime TenTimesFaster() {
    FinderRuntime runtime;
    runtime.receiveWait = 10ms;
    runtime.sendFailurePause = 10ms;
    runtime.wholeSeconds = [] {
        return static_cast<std::int64_t>(Clock::now().time_since_epoch() / 100ms);
    };
    return runtime;
}

SearchResult ResultOf(const CUnitFinder& finder) {
    SearchResult r;
    finder.GetResult(r);
    return r;
}

// The program side's interfaces, as the search dialog reads them.
class LanSearch : public ::testing::Test {
protected:
    void SetUp() override {
        m_table.Read(m_count, m_entries);
        ASSERT_EQ(m_count, 2);
        ASSERT_EQ(m_entries[0], kEmptyLan);
        ASSERT_EQ(m_entries[1], kLan);
    }

    // Searches until a unit is found or `limit` passes; the time it took, when found.
    std::optional<Clock::duration> Search(CUnitFinder& finder, std::uint32_t flags,
                                          std::chrono::milliseconds limit = 3s) {
        const auto start = Clock::now();
        finder.Start(flags, 0, m_count, m_entries);
        const bool found = WaitUntil([&] { return ResultOf(finder).address != 0; }, limit);
        const auto took = Clock::now() - start;
        finder.Stop();
        return found ? std::optional(took) : std::nullopt;
    }

    // A finder whose passes end after `probes` probes, with waits of 5 ms.
    static FinderRuntime Quick(int probes) {
        FinderRuntime runtime;
        runtime.receiveWait = 5ms;
        runtime.sendFailurePause = 5ms;
        runtime.wholeSeconds = [probes, calls = std::make_shared<std::atomic<int>>(0)] {
            const int perPass = probes + 2;
            const int call = calls->fetch_add(1);
            return std::int64_t{call % perPass == perPass - 1 ? CUnitFinder::kPassSeconds : 0};
        };
        return runtime;
    }

    CLocalAddressTable m_table;
    std::int32_t m_count = 0;
    const InterfaceAddress* m_entries = nullptr;
};

// The unit answers the first round, though an empty LAN is listed ahead of its own: each
// round probes both. Found in well under a second, where a pass of its own for the empty
// LAN would have cost five.
TEST_F(LanSearch, FindsTheUnitOnItsHostByTheDirectedBroadcast) {
    const struct {
        std::uint32_t flags;
        std::vector<std::string> unitOptions;
        SearchResult expected;
        const char* probeHex;
    } cases[] = {
        {0x1, {}, {HostA(), 0x80, 0x0130, kLan.address}, "5245504c590100010100ffffffffffff"},
        {0x2,
         {"--unit-type=0x81", "--unit-version=0x0205"},
         {HostA(), 0x81, 0x0205, kLan.address},
         "5245504c590100020100ffffffffffff"},
        {0x3,
         {"--unit-type=0x81", "--reply-revision=0x0000"},
         {HostA(), 0x81, 0x0130, kLan.address},
         "5245504c590100000100ffffffffffff"},
    };
    for (const auto& c : cases) {
        SimulatedUnit unit(c.unitOptions, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        CUnitFinder finder;
        const auto took = Search(finder, c.flags);
        ASSERT_TRUE(took.has_value()) << "flags " << c.flags;
        EXPECT_LT(*took, 1s) << "flags " << c.flags;
        EXPECT_EQ(ResultOf(finder), c.expected) << "flags " << c.flags;

        const auto received = unit.Events("received");
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.front()["from"], zeltest::LanAddress() + ":12104");
        EXPECT_EQ(received.front()["to"], "10.77.0.255");
        EXPECT_EQ(received.front()["bytes"], c.probeHex);
    }
}

// Sends to 255.255.255.255 need a route on the program side; the private namespace has
// none until a test adds one.
class LimitedBroadcastRoute {
public:
    LimitedBroadcastRoute() { m_added = Ip("add"); }
    ~LimitedBroadcastRoute() {
        if (m_added) {
            Ip("del");
        }
    }
    Q_DISABLE_COPY_MOVE(LimitedBroadcastRoute)
    bool Added() const { return m_added; }

private:
    static bool Ip(const std::string& verb) {
        zeltest::Subprocess ip({"ip", "route", verb, "255.255.255.255/32", "dev", "ztbr0"});
        const auto status = ip.Wait(5s);
        return status && *status == 0;
    }
    bool m_added = false;
};

TEST_F(LanSearch, WithoutInterfacesTheProbeGoesToTheLimitedBroadcastAddress) {
    SimulatedUnit unit({}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    {
        // No route: every send fails, the pass ends after 20 probes with nothing found.
        CUnitFinder finder(Quick(20));
        finder.Start(0x1, 0, 0, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 10s));
        EXPECT_EQ(ResultOf(finder).address, 0U);
        EXPECT_TRUE(unit.Events("received").empty());
    }
    const LimitedBroadcastRoute route;
    ASSERT_TRUE(route.Added());
    CUnitFinder finder;
    finder.Start(0x1, 0, 0, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ResultOf(finder).address != 0; }, 3s));
    finder.Stop();
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130}));
    const auto received = unit.Events("received");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front()["to"], "255.255.255.255");
    EXPECT_EQ(received.front()["bytes"], kBaseProbeHex);
}

TEST_F(LanSearch, AMisbehavingUnitIsNeverTaken) {
    const std::vector<std::string> cases[] =
        {
            {"--reply=silent"},   {"--reply=wrong-tag"},       {"--reply=short"},
            {"--reply=long"},     {"--reply-revision=0x0101"}, {"--unit-type=0x82"},
            {"--unit-type=0x81"}, // a child unit while a base unit is wanted
        };
    for (const auto& options : cases) {
        SimulatedUnit unit(options, UnitHost::A);
        ASSERT_TRUE(unit.Ready()) << options.front();
        CUnitFinder finder(Quick(3));
        finder.Start(0x1, 0, m_count, m_entries);
        ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 10s)) << options.front();
        EXPECT_EQ(ResultOf(finder).address, 0U) << options.front();
        // Each broadcast of the two passes of three rounds arrived. A unit that answers
        // asks for our address first, so the kernel lists it and it gets one probe of its
        // own in each pass; the silent one may be listed from before. All but the silent
        // unit answered each.
        const auto received = unit.Events("received");
        const std::size_t broadcasts = ToLan(received);
        const std::size_t unicast = received.size() - broadcasts;
        const bool silent = options.front() == "--reply=silent";
        EXPECT_EQ(broadcasts, 6U) << options.front();
        if (silent) {
            EXPECT_LE(unicast, 2U) << options.front();
        } else {
            EXPECT_EQ(unicast, 2U) << options.front();
        }
        EXPECT_EQ(unit.Events("sent").size(), silent ? 0U : received.size()) << options.front();
    }
}

TEST_F(LanSearch, TheValidReplyBehindJunkOrAnotherUnitTypeIsTaken) {
    const std::vector<std::string> cases[] = {
        {"--reply=other-type-first"},
        {"--reply=other-type-first", "--unit-type=0x81"},
        {"--reply=junk-burst", "--junk-count=8"},
    };
    for (const auto& options : cases) {
        SimulatedUnit unit(options, UnitHost::A);
        ASSERT_TRUE(unit.Ready()) << options.back();
        CUnitFinder finder;
        const bool child = options.back() == "--unit-type=0x81";
        ASSERT_TRUE(Search(finder, child ? 0x2 : 0x1).has_value()) << options.back();
        EXPECT_EQ(ResultOf(finder),
                  (SearchResult{HostA(), child ? 0x81 : 0x80, 0x0130, kLan.address}))
            << options.back();
    }
}

// Both hosts answer the first round's broadcast: the first valid reply is the result, and
// every base unit that answers within the rest of the round (at least 300 ms after the
// first) is kept, in the order they answered; the search then ends by itself.
TEST_F(LanSearch, OfSeveralUnitsTheFirstIsTheResultAndEveryOneIsKept) {
    const SearchResult a{HostA(), 0x80, 0x0130, kLan.address};
    const SearchResult b{HostB(), 0x80, 0x0200, kLan.address};
    const struct {
        const char* why;
        std::vector<std::string> optionsA;
        std::vector<std::string> optionsB;
        std::vector<SearchResult> found;
    } cases[] = {
        {"B 250 ms after A", {}, {"--reply-delay-ms=250", "--unit-version=0x0200"}, {a, b}},
        {"A 150 ms after B", {"--reply-delay-ms=150"}, {"--unit-version=0x0200"}, {b, a}},
        {"a reply that is not valid counts for nothing",
         {"--unit-type=0x82"},
         {"--reply-delay-ms=150", "--unit-version=0x0200"},
         {b}},
        {"a child unit is not taken",
         {"--unit-type=0x81"},
         {"--reply-delay-ms=150", "--unit-version=0x0200"},
         {b}},
        {"a unit that answers three times is one",
         {"--reply-repeat=3"},
         {"--reply-delay-ms=150", "--unit-version=0x0200"},
         {a, b}},
        {"B after the round and the 300 ms",
         {},
         {"--reply-delay-ms=900", "--unit-version=0x0200"},
         {a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedUnit unitA(c.optionsA, UnitHost::A);
        SimulatedUnit unitB(c.optionsB, UnitHost::B);
        ASSERT_TRUE(unitA.Ready() && unitB.Ready());
        CUnitFinder finder;
        finder.Start(0x1, 0, m_count, m_entries);
        ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 3s))
            << "the search did not end by itself";
        EXPECT_EQ(ResultOf(finder), c.found.front());
        EXPECT_EQ(finder.GetFoundUnits(), c.found);
        // One round: one broadcast to each host.
        EXPECT_EQ(ToLan(unitA.Events("received")), 1U);
        EXPECT_EQ(ToLan(unitB.Events("received")), 1U);
        finder.Stop();
    }
}

// Nobody answers: the search lasts a pass for each interface, ten times faster than real
// (5 to 6.5 of its seconds each), and every round probed both LANs, the empty one and the
// unit's, counted where the probes leave the computer.
TEST_F(LanSearch, WithNoUnitTheSearchLastsAPassPerInterfaceAndEveryRoundProbesBoth) {
    const zeltest::ProbeCounter toEmptyLan("192.168.56.255");
    const zeltest::ProbeCounter toLan("10.77.0.255");
    ASSERT_TRUE(toEmptyLan.Active() && toLan.Active());
    CUnitFinder finder(TenTimesFaster());
    const auto start = Clock::now();
    finder.Start(0x1, 0, m_count, m_entries);
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 5s));
    const auto search = Clock::now() - start;
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_GE(search, 2 * 490ms);
    EXPECT_LE(search, 2 * 750ms);
    const long rounds = toLan.Count();
    EXPECT_EQ(toEmptyLan.Count(), rounds);
    EXPECT_GE(rounds, 2 * 6);
    EXPECT_LE(rounds, 2 * 14);
}

// 300 interfaces with addresses, each a link of its own where nothing answers, and the
// unit's LAN listed after them all: the unit answers the first round, which probed each
// of them once.
TEST_F(LanSearch, ThreeHundredInterfacesAheadOfTheUnitsLanDoNotDelayIt) {
    const zeltest::VethLinks many("ztm", 300);
    ASSERT_TRUE(many.Made());
    const zeltest::ProbeCounter toThem("10.100.0.0/15");
    ASSERT_TRUE(toThem.Active());
    SimulatedUnit unit({}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    // As the system would list them, with the unit's LAN last.
    CLocalAddressTable system;
    std::int32_t count = 0;
    const InterfaceAddress* entries = nullptr;
    system.Read(count, entries);
    std::vector<InterfaceAddress> table(entries, entries + std::max(count, 0));
    std::erase(table, kLan);
    table.push_back(kLan);
    ASSERT_EQ(table.size(), 302U);

    CUnitFinder finder;
    const auto start = Clock::now();
    finder.Start(0x1, 0, static_cast<std::int32_t>(table.size()), table.data());
    ASSERT_TRUE(WaitUntil([&] { return ResultOf(finder).address != 0; }, 10s));
    const auto took = Clock::now() - start;
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 3s));
    std::printf("[ figures  ] the unit's LAN after 301 others: found after %lld ms\n", Ms(took));
    EXPECT_LT(took, 2s);
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130, kLan.address}));
    EXPECT_EQ(ToLan(unit.Events("received")), 1U) << "one round";
    EXPECT_EQ(toThem.Count(), 300);
}

// Five child-unit replies to every probe (one unit on host B sends five copies) and the
// base unit on host A 150 ms after each probe: the child units' replies are read and
// rejected at once, and the base unit is found in the slots of the first probe.
TEST_F(LanSearch, ChildUnitsAnsweringEveryProbeDoNotHideTheBaseUnit) {
    SimulatedUnit children({"--unit-type=0x81", "--reply-repeat=5"}, UnitHost::B);
    SimulatedUnit base({"--reply-delay-ms=150"}, UnitHost::A);
    ASSERT_TRUE(children.Ready() && base.Ready());
    CUnitFinder finder;
    const auto took = Search(finder, 0x1, 3s);
    ASSERT_TRUE(took.has_value()) << "the base unit was not found";
    std::printf("[ figures  ] five child-unit replies per probe: base unit found after %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(*took).count()));
    EXPECT_LT(*took, 1500ms);
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130, kLan.address}));
    EXPECT_EQ(ToLan(base.Events("received")), 1U) << "one round was enough";
    EXPECT_EQ(ToLan(children.Events("received")), 1U) << "one round was enough";
}

// Behind a stateful host firewall (tests/support/HostFirewall) the unit's answer to a
// broadcast is dropped: it comes from an address the probe did not go to. But the unit
// asked for our hardware address to send it, so the kernel lists the unit as a
// neighbour, and its answer to the probe that follows, sent to its own address, is let in.
class BehindAFirewall : public LanSearch {
protected:
    void SetUp() override {
        LanSearch::SetUp();
        ASSERT_TRUE(m_firewall.Active()) << "nft could not set up the firewall";
    }

    // Both sides forget each other, as hosts that have not met: the unit has to ask for
    // our address again, and the kernel learns of it only then.
    static void ForgetNeighbours() {
        ASSERT_TRUE(zeltest::Ip({"neigh", "flush", "dev", "ztbr0"}));
        for (const UnitHost host : {UnitHost::A, UnitHost::B}) {
            std::vector<std::string> flush = zeltest::OnHost(host);
            flush.insert(flush.end(), {"ip", "neigh", "flush", "dev", "eth0"});
            zeltest::Subprocess ip(flush);
            const auto status = ip.Wait(5s);
            ASSERT_TRUE(status && *status == 0);
        }
    }

    // Twenty neighbours that do not exist and host B, where nothing answers a probe.
    static std::vector<std::string> NeighboursThatAreNotUnits() {
        std::vector<std::string> entries = {zeltest::HostAddress(UnitHost::B) + " lladdr " +
                                            zeltest::HardwareAddress(UnitHost::B) +
                                            " nud permanent dev ztbr0"};
        for (int i = 100; i < 120; ++i) {
            entries.push_back("10.77.0." + std::to_string(i) + " lladdr 02:00:00:00:00:" +
                              std::to_string(i - 80) + " nud permanent dev ztbr0");
        }
        return entries;
    }

    const zeltest::HostFirewall m_firewall;
};

TEST_F(BehindAFirewall, TheUnitIsFoundByAProbeToItsOwnAddress) {
    SimulatedUnit unit({}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    {
        // The same search without the probes to neighbours finds nothing: the firewall
        // drops what the unit answers.
        ForgetNeighbours();
        FinderRuntime broadcastOnly;
        broadcastOnly.neighbours = nullptr;
        CUnitFinder finder(broadcastOnly);
        EXPECT_FALSE(Search(finder, 0x1, 2s).has_value());
        const auto answers = unit.Events("sent");
        ASSERT_FALSE(answers.empty()) << "the unit never answered";
        EXPECT_EQ(answers.front()["result"], "ok");
    }
    ForgetNeighbours();
    const std::size_t before = unit.Events("received").size();
    CUnitFinder finder;
    const auto took = Search(finder, 0x1, 3s);
    ASSERT_TRUE(took.has_value()) << "the unit was not found behind the firewall";
    std::printf("[ figures  ] behind a stateful firewall: unit found after %lld ms\n", Ms(*took));
    EXPECT_LT(*took, 2s);
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130, kLan.address}));
    // The broadcast came first; the probe to the unit's own address is the one answered.
    const auto received = unit.Events("received");
    ASSERT_GE(received.size(), before + 2);
    EXPECT_EQ(received[before]["to"], "10.77.0.255");
    const auto unicast =
        std::find_if(received.begin() + static_cast<std::ptrdiff_t>(before), received.end(),
                     [](const zeltest::SimEvent& e) { return e["to"] == "10.77.0.2"; });
    ASSERT_NE(unicast, received.end());
    EXPECT_EQ((*unicast)["from"], zeltest::LanAddress() + ":12104");
    EXPECT_EQ((*unicast)["bytes"], kBaseProbeHex);
}

// Neighbours that are not units take a probe each and nothing else: the unit is found as
// quickly, and each gets one probe in the pass.
TEST_F(BehindAFirewall, NeighboursThatAreNotUnitsCostNothing) {
    SimulatedUnit quiet({"--reply=silent"}, UnitHost::B);
    ASSERT_TRUE(quiet.Ready());
    ForgetNeighbours();
    const zeltest::StaticNeighbours others(NeighboursThatAreNotUnits());
    ASSERT_TRUE(others.Added());
    SimulatedUnit unit({}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    CUnitFinder finder;
    const auto took = Search(finder, 0x1, 3s);
    ASSERT_TRUE(took.has_value()) << "the unit was not found behind the firewall";
    std::printf("[ figures  ] behind a stateful firewall, 21 neighbours that are not units: unit "
                "found after %lld ms\n",
                Ms(*took));
    EXPECT_LT(*took, 2s);
    EXPECT_EQ(ResultOf(finder).address, HostA());
    const auto atB = quiet.Events("received");
    EXPECT_GE(ToLan(atB), 1U);
    EXPECT_EQ(atB.size() - ToLan(atB), 1U) << "one probe of its own";
}

// With nobody to find, neighbours that are not units leave a pass as long as any: ten
// times faster than real, 5 to 6.5 of its seconds for each of the two interfaces,
// broadcasts at least 4 slots apart, and one probe of its own for B in each pass.
TEST_F(BehindAFirewall, NeighboursThatAreNotUnitsLeaveThePassItsLength) {
    SimulatedUnit quiet({"--reply=silent"}, UnitHost::B);
    ASSERT_TRUE(quiet.Ready());
    const zeltest::StaticNeighbours others(NeighboursThatAreNotUnits());
    ASSERT_TRUE(others.Added());
    CUnitFinder finder(TenTimesFaster());
    const auto start = Clock::now();
    finder.Start(0x1, 0, m_count, m_entries);
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 3s));
    const auto search = Clock::now() - start;
    std::printf("[ figures  ] two passes at ten times the speed with 21 neighbours: %lld ms\n",
                Ms(search));
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_GE(search, 2 * 490ms);
    EXPECT_LE(search, 2 * 750ms);
    const auto atB = quiet.Events("received");
    std::vector<long long> broadcasts;
    for (const auto& e : atB) {
        if (e["to"] == "10.77.0.255") {
            broadcasts.push_back(std::stoll(e["time-ms"]));
        }
    }
    EXPECT_EQ(atB.size() - broadcasts.size(), 2U) << "one probe of its own in each pass";
    EXPECT_GE(broadcasts.size(), 12U);
    EXPECT_LE(broadcasts.size(), 28U);
    for (std::size_t i = 1; i < broadcasts.size(); ++i) {
        EXPECT_GE(broadcasts[i] - broadcasts[i - 1], 36) << "broadcasts " << i - 1 << " and " << i;
    }
}

// 500 neighbours on a /16 of their own: each pass probes 64 of them, no more. Counted where
// the probes leave the computer.
TEST_F(LanSearch, AFullNeighbourTableIsProbedNoMoreThanTheLimitPerPass) {
    const zeltest::VethLink link("ztnb0", "10.79.0.1/16");
    ASSERT_TRUE(link.Made());
    std::vector<std::string> entries;
    for (int i = 0; i < 500; ++i) {
        const int high = 1 + i / 250;
        const int low = 1 + i % 250;
        char entry[96];
        std::snprintf(entry, sizeof entry,
                      "10.79.%d.%d lladdr 02:00:00:4f:%02x:%02x nud permanent dev ztnb0", high, low,
                      high, low);
        entries.emplace_back(entry);
    }
    const zeltest::StaticNeighbours many(entries);
    ASSERT_TRUE(many.Added());
    const zeltest::ProbeCounter counter("10.79.0.0/16", "10.79.255.255");
    ASSERT_TRUE(counter.Active());

    CUnitFinder finder(Quick(3));
    const InterfaceAddress table[] = {{0x0A4F0001, 0xFFFF0000}, {0x0A4F0001, 0xFFFF0000}};
    finder.Start(0x1, 0, 2, table);
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 10s));
    EXPECT_EQ(counter.Count(), 2 * 64) << "two passes";
}

// A finder's timing: the real clock and waits, or all of them ten times faster.
struct Timing {
    const char* name;
    int speedUp;
};

// A noisy device on host B sends a junk datagram to the finder's port every 2 ms.
class LanFlood : public LanSearch, public ::testing::WithParamInterface<Timing> {
protected:
    // `real` at the speed of this run.
    std::chrono::milliseconds At(std::chrono::milliseconds real) const {
        return real / GetParam().speedUp;
    }

    // The finder's timing; the worker notes its CPU time as it ends.
    FinderRuntime Runtime() {
        FinderRuntime runtime;
        if (GetParam().speedUp != 1) {
            runtime.receiveWait = At(100ms);
            runtime.sendFailurePause = At(100ms);
            runtime.wholeSeconds = [second = At(1000ms)] {
                return static_cast<std::int64_t>((Clock::now().time_since_epoch()) / second);
            };
        }
        runtime.startThread = [this](std::function<void()> work) {
            return std::thread([this, work = std::move(work)] {
                work();
                rusage usage{};
                ::getrusage(RUSAGE_THREAD, &usage);
                const auto us = [](const timeval& t) {
                    return std::int64_t{t.tv_sec} * 1000000 + t.tv_usec;
                };
                m_workerCpuUs.store(us(usage.ru_utime) + us(usage.ru_stime),
                                    std::memory_order_release);
            });
        };
        return runtime;
    }

    static std::vector<std::string> FloodOptions() {
        return {"--reply=silent", "--flood-to=" + zeltest::LanAddress() + ":12104",
                "--flood-every-ms=2"};
    }

    // When each broadcast probe reached `unit`, by its monotonic clock.
    static std::vector<std::chrono::milliseconds> ProbeTimes(SimulatedUnit& unit) {
        std::vector<std::chrono::milliseconds> times;
        for (const auto& e : unit.Events("received")) {
            if (e["bytes"] == kBaseProbeHex && e["to"] == "10.77.0.255") {
                times.emplace_back(std::stoll(e["time-ms"]));
            }
        }
        return times;
    }

    // Four receive waits lie between two probes. The times are the kernel's arrival stamps
    // in whole milliseconds, so a busy unit reading a probe late does not shorten the gap
    // after it (with the read's time, 17 of 40 ms was seen under AddressSanitizer). A gap
    // needs half the wait, the pass as a whole nine tenths of it per gap; a hurried pass puts
    // its probes microseconds apart.
    void ExpectProbesApart(const std::vector<std::chrono::milliseconds>& times) const {
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], At(400ms) / 2) << "probes " << i - 1 << " and " << i;
        }
        if (times.size() > 2) {
            const auto gaps = static_cast<long>(times.size() - 1);
            EXPECT_GE(times.back() - times[1], At(400ms) * 9 / 10 * (gaps - 1))
                << "probes 1 to " << gaps;
        }
    }

    // How many junk datagrams the flood sent in all.
    static long FloodSent(SimulatedUnit& flood) {
        const auto stopped = flood.StopAndCollect("flood-stopped");
        return stopped.empty() ? 0 : std::stol(stopped.front()["sent"]);
    }

    std::atomic<std::int64_t> m_workerCpuUs{-1};
};

TEST_P(LanFlood, AJunkFloodDoesNotHurryTheProbesAndALateUnitIsFound) {
    SimulatedUnit flood(FloodOptions(), UnitHost::B);
    SimulatedUnit base({"--answer-after-ms=" + std::to_string(At(3000ms).count())}, UnitHost::A);
    ASSERT_TRUE(flood.Ready() && base.Ready());
    CUnitFinder finder(Runtime());
    const auto took = Search(finder, 0x1, At(6500ms) + 500ms);
    ASSERT_TRUE(took.has_value()) << "the base unit was not found";
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130, kLan.address}));
    // The unit's clock started a little before the search: some of the 3 s went by first.
    EXPECT_GE(base.Events("unanswered").size(), 2U) << "found before the unit answered";
    const auto probes = ProbeTimes(base);
    EXPECT_GE(probes.size(), 3U);
    ExpectProbesApart(probes);
    EXPECT_GT(FloodSent(flood), At(3000ms) / 2ms / 2) << "the flood ran meanwhile";
}

// A search that finds nothing under the flood lasts its two passes, and the worker stays
// mostly idle. The cause it gives is the flood, not a firewall: datagrams came in, so
// nothing stopped them, but none was a unit's reply.
TEST_P(LanFlood, UnderAJunkFloodAPassLastsItsTimeAndTheWorkerStaysMostlyIdle) {
    SimulatedUnit flood(FloodOptions(), UnitHost::B);
    ASSERT_TRUE(flood.Ready());
    CUnitFinder finder(Runtime());
    const auto start = Clock::now();
    finder.Start(0x1, 0, m_count, m_entries);
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, At(20s) + 2s));
    const auto search = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    finder.Stop(); // the worker has noted its CPU time once joined
    const auto cpu = std::chrono::microseconds(m_workerCpuUs.load(std::memory_order_acquire));
    const long sent = FloodSent(flood);
    std::printf(
        "[ figures  ] %s: two passes %lld ms under %ld junk datagrams, worker CPU %lld ms\n",
        GetParam().name, static_cast<long long>(search.count()), sent,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count()));
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_GE(search, 2 * At(4900ms));
    EXPECT_LE(search, 2 * At(7500ms));
    EXPECT_GT(sent, search / 2ms / 2) << "the flood ran meanwhile";
    // A worker that spun on the flood would use about the whole search.
    EXPECT_GE(cpu.count(), 0);
    EXPECT_LT(cpu, search / 4);
    // At least four receive waits lie between two rounds, so a pass of this length holds
    // at most 14. In scaled time under a sanitizer each wait also pays for the junk it
    // reads, so fewer come (8 a pass seen); fewer than 6 would mean waits far beyond their
    // time.
    const auto probes = ProbeTimes(flood);
    EXPECT_GE(probes.size(), 2 * 6U);
    EXPECT_LE(probes.size(), 2 * 14U);
    ExpectProbesApart(probes);

    const NotFoundCause cause = NotFoundCause::Diagnose(
        finder.PortError(), m_count, ReadSystemAddressRowsOrEmpty(), finder.Traffic());
    EXPECT_EQ(cause.kind, NotFoundCause::Kind::OnlyOtherDatagrams);
    EXPECT_EQ(finder.Traffic().unitReplies, 0U);
    // Read while the finder listened: all but those that came after it ended.
    EXPECT_GT(cause.datagrams, static_cast<std::uint64_t>(sent) / 2);
    EXPECT_LE(cause.datagrams, static_cast<std::uint64_t>(sent));
}

// The worker looks at the stop flag between any two reads, so a flood does not delay it.
// The bound leaves room for a busy machine: a worker that missed the flag would run on to
// the end of its pass, seconds away.
TEST_P(LanFlood, StopUnderAJunkFloodReturnsAtOnce) {
    SimulatedUnit flood(FloodOptions(), UnitHost::B);
    ASSERT_TRUE(flood.Ready());
    CUnitFinder finder(Runtime());
    finder.Start(0x1, 0, m_count, m_entries);
    ASSERT_TRUE(flood.WaitForEvents("received", 2, At(2s) + 1s)) << "two probes went out";
    ASSERT_TRUE(finder.IsRunning());
    const auto before = Clock::now();
    finder.Stop();
    EXPECT_LT(Clock::now() - before, 1s);
    EXPECT_FALSE(finder.IsRunning());
    EXPECT_GT(FloodSent(flood), 0);
}

INSTANTIATE_TEST_SUITE_P(Timing, LanFlood,
                         ::testing::Values(Timing{"RealTime", 1}, Timing{"Scaled", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
