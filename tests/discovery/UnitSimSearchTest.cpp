// The finder against the simulated unit on its own host of the test LAN: real broadcasts
// over the private network, the unit's log for what arrived.
#include "discovery/CLocalAddressTable.h"
#include "discovery/CUnitFinder.h"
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

// How many of the probes a unit logged went to the test LAN's broadcast address.
std::size_t ToLan(const std::vector<zeltest::SimEvent>& received) {
    return static_cast<std::size_t>(
        std::count_if(received.begin(), received.end(),
                      [](const zeltest::SimEvent& e) { return e["to"] == "10.77.0.255"; }));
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
        ASSERT_EQ(m_count, 1);
        ASSERT_EQ(m_entries[0], (InterfaceAddress{0x0A4D0001, 0xFFFFFF00}));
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

TEST_F(LanSearch, FindsTheUnitOnItsHostByTheDirectedBroadcast) {
    const struct {
        std::uint32_t flags;
        std::vector<std::string> unitOptions;
        SearchResult expected;
        const char* probeHex;
    } cases[] = {
        {0x1, {}, {HostA(), 0x80, 0x0130}, "5245504c590100010100ffffffffffff"},
        {0x2,
         {"--unit-type=0x81", "--unit-version=0x0205"},
         {HostA(), 0x81, 0x0205},
         "5245504c590100020100ffffffffffff"},
        {0x3,
         {"--unit-type=0x81", "--reply-revision=0x0000"},
         {HostA(), 0x81, 0x0130},
         "5245504c590100000100ffffffffffff"},
    };
    for (const auto& c : cases) {
        SimulatedUnit unit(c.unitOptions, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        CUnitFinder finder;
        ASSERT_TRUE(Search(finder, c.flags).has_value()) << "flags " << c.flags;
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
    LimitedBroadcastRoute(const LimitedBroadcastRoute&) = delete;
    LimitedBroadcastRoute& operator=(const LimitedBroadcastRoute&) = delete;
    LimitedBroadcastRoute(LimitedBroadcastRoute&&) = delete;
    LimitedBroadcastRoute& operator=(LimitedBroadcastRoute&&) = delete;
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
        // Each of the three broadcasts arrived. A unit that answers asks for our address
        // first, so the kernel lists it and it gets one probe of its own in the pass; the
        // silent one may be listed from before. All but the silent unit answered each.
        const auto received = unit.Events("received");
        const std::size_t broadcasts = ToLan(received);
        const std::size_t unicast = received.size() - broadcasts;
        const bool silent = options.front() == "--reply=silent";
        EXPECT_EQ(broadcasts, 3U) << options.front();
        if (silent) {
            EXPECT_LE(unicast, 1U) << options.front();
        } else {
            EXPECT_EQ(unicast, 1U) << options.front();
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
        EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), child ? 0x81 : 0x80, 0x0130}))
            << options.back();
    }
}

TEST_F(LanSearch, OfSeveralUnitsTheFirstValidReplyWins) {
    const struct {
        std::vector<std::string> optionsA;
        std::vector<std::string> optionsB;
        std::uint32_t expected;
    } cases[] = {
        {{}, {"--reply-delay-ms=150", "--unit-version=0x0200"}, HostA()},
        {{"--reply-delay-ms=150"}, {"--unit-version=0x0200"}, HostB()},
        // A reply that is not valid does not win, however early.
        {{"--unit-type=0x82"}, {"--reply-delay-ms=150", "--unit-version=0x0200"}, HostB()},
    };
    for (const auto& c : cases) {
        SimulatedUnit a(c.optionsA, UnitHost::A);
        SimulatedUnit b(c.optionsB, UnitHost::B);
        ASSERT_TRUE(a.Ready() && b.Ready());
        CUnitFinder finder;
        ASSERT_TRUE(Search(finder, 0x1).has_value());
        const SearchResult result = ResultOf(finder);
        EXPECT_EQ(result.address, c.expected);
        EXPECT_EQ(result.version, c.expected == HostA() ? 0x0130 : 0x0200);
        EXPECT_EQ(a.Events("received").size(), 1U);
        EXPECT_EQ(b.Events("received").size(), 1U);
    }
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
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130}));
    EXPECT_EQ(base.Events("received").size(), 1U) << "one probe was enough";
    EXPECT_EQ(children.Events("sent").size(), 5U);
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

long long Ms(Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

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
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130}));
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
// times faster than real, 5 to 6.5 of its seconds, broadcasts at least 4 slots apart.
TEST_F(BehindAFirewall, NeighboursThatAreNotUnitsLeaveThePassItsLength) {
    SimulatedUnit quiet({"--reply=silent"}, UnitHost::B);
    ASSERT_TRUE(quiet.Ready());
    const zeltest::StaticNeighbours others(NeighboursThatAreNotUnits());
    ASSERT_TRUE(others.Added());
    FinderRuntime runtime;
    runtime.receiveWait = 10ms;
    runtime.sendFailurePause = 10ms;
    runtime.wholeSeconds = [] {
        return static_cast<std::int64_t>(Clock::now().time_since_epoch() / 100ms);
    };
    CUnitFinder finder(runtime);
    const auto start = Clock::now();
    finder.Start(0x1, 0, m_count, m_entries);
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, 3s));
    const auto pass = Clock::now() - start;
    std::printf("[ figures  ] a pass at ten times the speed with 21 neighbours: %lld ms\n",
                Ms(pass));
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_GE(pass, 490ms);
    EXPECT_LE(pass, 750ms);
    const auto atB = quiet.Events("received");
    std::vector<long long> broadcasts;
    for (const auto& e : atB) {
        if (e["to"] == "10.77.0.255") {
            broadcasts.push_back(std::stoll(e["time-ms"]));
        }
    }
    EXPECT_EQ(atB.size() - broadcasts.size(), 1U) << "one probe of its own in the pass";
    EXPECT_GE(broadcasts.size(), 6U);
    EXPECT_LE(broadcasts.size(), 14U);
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
    EXPECT_EQ(ResultOf(finder), (SearchResult{HostA(), 0x80, 0x0130}));
    // The unit's clock started a little before the search: some of the 3 s went by first.
    EXPECT_GE(base.Events("unanswered").size(), 2U) << "found before the unit answered";
    const auto probes = ProbeTimes(base);
    EXPECT_GE(probes.size(), 3U);
    ExpectProbesApart(probes);
    EXPECT_GT(FloodSent(flood), At(3000ms) / 2ms / 2) << "the flood ran meanwhile";
}

TEST_P(LanFlood, UnderAJunkFloodAPassLastsItsTimeAndTheWorkerStaysMostlyIdle) {
    SimulatedUnit flood(FloodOptions(), UnitHost::B);
    ASSERT_TRUE(flood.Ready());
    CUnitFinder finder(Runtime());
    const auto start = Clock::now();
    finder.Start(0x1, 0, m_count, m_entries);
    ASSERT_TRUE(WaitUntil([&] { return !finder.IsRunning(); }, At(10s) + 2s));
    const auto pass = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    finder.Stop(); // the worker has noted its CPU time once joined
    const auto cpu = std::chrono::microseconds(m_workerCpuUs.load(std::memory_order_acquire));
    const long sent = FloodSent(flood);
    std::printf(
        "[ figures  ] %s: pass %lld ms under %ld junk datagrams, worker CPU %lld ms\n",
        GetParam().name, static_cast<long long>(pass.count()), sent,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count()));
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_GE(pass, At(4900ms));
    EXPECT_LE(pass, At(7500ms));
    EXPECT_GT(sent, pass / 2ms / 2) << "the flood ran meanwhile";
    // A worker that spun on the flood would use about the whole pass.
    EXPECT_GE(cpu.count(), 0);
    EXPECT_LT(cpu, pass / 4);
    // At least four receive waits lie between two probes, so a pass of this length holds
    // at most 14. In scaled time under a sanitizer each wait also pays for the junk it
    // reads, so fewer come (8 seen); fewer than 6 would mean waits far beyond their time.
    const auto probes = ProbeTimes(flood);
    EXPECT_GE(probes.size(), 6U);
    EXPECT_LE(probes.size(), 14U);
    ExpectProbesApart(probes);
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
