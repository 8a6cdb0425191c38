// The finder against stand-in units on loopback: replies are queued on its port before or
// while it searches, and the stand-in sees every probe with its destination.
#include "discovery/CUnitFinder.h"
#include "support/UdpPeer.h"
#include "support/WaitUntil.h"
#include "support/WorkerCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

void PrintTo(const SearchResult& r, std::ostream* os) {
    *os << std::hex << "{address 0x" << r.address << ", type 0x" << r.unitType << ", version 0x"
        << r.version << ", interface 0x" << r.interfaceAddress << "}" << std::dec;
}

namespace {

using namespace std::chrono_literals;
using zeltest::UdpPeer;
using zeltest::WaitUntil;
namespace dd = DiscoveryDatagram;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kHostMask = 0xFFFFFFFF;
const Bytes kBaseProbe = {0x52, 0x45, 0x50, 0x4C, 0x59, 0x01, 0x00, 0x01,
                          0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

Bytes Reply(int unitType, std::uint16_t version, std::uint16_t revision = 0x0100) {
    Bytes r = {'R', 'E', 'P', 'L', 'Y'};
    r.push_back(static_cast<std::uint8_t>(revision >> 8));
    r.push_back(static_cast<std::uint8_t>(revision));
    r.push_back(static_cast<std::uint8_t>(unitType));
    r.push_back(static_cast<std::uint8_t>(version >> 8));
    r.push_back(static_cast<std::uint8_t>(version));
    r.resize(dd::kSize, 0x00);
    return r;
}

Bytes Resized(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0x00);
    return bytes;
}

SearchResult ResultOf(const CUnitFinder& finder) {
    SearchResult r;
    finder.GetResult(r);
    return r;
}

using Probe = UdpPeer::Datagram;
using Probes = std::vector<Probe>;

// A pass ends once this many whole seconds have gone by since it began.
constexpr std::int64_t kPassSeconds = 6;

std::size_t CountTo(const Probes& probes, std::uint32_t address) {
    return static_cast<std::size_t>(std::ranges::count(probes, address, &Probe::to));
}

class UnitFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_unit.IsOpen()) << "port 12103 on the program side is taken";
    }

    // Waits of 2 ms, and a whole-second clock that is moved by the probes on the wire: it
    // reads `seconds(every probe the stand-in unit has had so far)`. The finder looks at
    // the clock between probes, and loopback has a datagram queued before sendto returns,
    // so the clock has seen every probe sent before the look, however often it is read.
    FinderRuntime Scaled(std::function<std::int64_t(const Probes&)> seconds) {
        FinderRuntime runtime;
        runtime.receiveWait = 2ms;
        runtime.sendFailurePause = 2ms;
        runtime.wholeSeconds = [this, seconds = std::move(seconds)] {
            const std::lock_guard lock(m_seenMutex);
            for (Probe& probe : m_unit.ReceiveAll(0ms)) {
                m_seen.push_back(std::move(probe));
            }
            return seconds(m_seen);
        };
        return runtime;
    }
    // A clock that ends every pass after `probes` probes to `passAddress` (the pass's
    // broadcast, or the address of its entry): each moves it 6 s / `probes` on. Probes to
    // neighbours do not move it.
    FinderRuntime ProbesPerPass(int probes, std::uint32_t passAddress) {
        return Scaled([probes, passAddress](const Probes& seen) {
            return kPassSeconds * static_cast<std::int64_t>(CountTo(seen, passAddress)) / probes;
        });
    }
    // Waits of 2 ms and a clock that stands still: each pass runs to its cap of probes.
    static FinderRuntime Frozen() {
        FinderRuntime runtime;
        runtime.receiveWait = 2ms;
        runtime.sendFailurePause = 2ms;
        runtime.wholeSeconds = [] { return std::int64_t{0}; };
        return runtime;
    }

    // Every probe the stand-in unit has had, in order: those the clock took while the
    // finder ran, then the queued ones, waiting up to `quiet` for each next one.
    Probes TakeProbes(std::chrono::milliseconds quiet = 50ms) {
        Probes probes;
        {
            const std::lock_guard lock(m_seenMutex);
            probes.swap(m_seen);
        }
        for (Probe& probe : m_unit.ReceiveAll(quiet)) {
            probes.push_back(std::move(probe));
        }
        return probes;
    }

    void Queue(const Bytes& datagram) {
        ASSERT_TRUE(m_unit.SendTo(datagram, kLoopback, dd::kFinderPort));
    }
    static bool Ends(const CUnitFinder& finder) {
        return WaitUntil([&] { return !finder.IsRunning(); }, 10s);
    }

    // Receives every probe to loopback addresses.
    UdpPeer m_unit{0, dd::kUnitPort};
    std::mutex m_seenMutex;
    Probes m_seen; // taken off m_unit by the clock
};

TEST_F(UnitFinderTest, HasNoResultBeforeAnySearch) {
    const CUnitFinder finder;
    EXPECT_EQ(ResultOf(finder), (SearchResult{0, 0x80, 0}));
    EXPECT_FALSE(finder.IsRunning());
}

// Each datagram waits in the finder's queue before the search starts; the search has
// one probe with its five receive attempts.
TEST_F(UnitFinderTest, TakesOnlyTheRepliesTheSearchWants) {
    const struct {
        const char* why;
        std::uint32_t flags;
        std::uint16_t bound;
        Bytes datagram;
        bool accepted;
    } cases[] = {
        {"base unit", 0x1, 0, Reply(0x80, 0x0130), true},
        {"revision 0x0000", 0x1, 0, Reply(0x80, 0x0130, 0x0000), true},
        {"revision 0x0101", 0x1, 0, Reply(0x80, 0x0130, 0x0101), false},
        {"child unit, base wanted", 0x1, 0, Reply(0x81, 0x0130), false},
        {"child unit, child wanted", 0x2, 0, Reply(0x81, 0x0200), true},
        {"unit type 0x82, either wanted", 0x3, 0, Reply(0x82, 0x0130), false},
        {"either wanted", 0x3, 0, Reply(0x81, 0x0130), true},
        {"neither wanted", 0x0, 0, Reply(0x80, 0x0130), false},
        {"at most 0x0130: 0x0130", 0x5, 0x0130, Reply(0x80, 0x0130), true},
        {"at most 0x0130: 0x0131", 0x5, 0x0130, Reply(0x80, 0x0131), false},
        {"at least 0x0130: 0x012f", 0x9, 0x0130, Reply(0x80, 0x012F), false},
        {"at least 0x0130: 0x0130", 0x9, 0x0130, Reply(0x80, 0x0130), true},
        {"no filter: 0x012f", 0xD, 0x0130, Reply(0x80, 0x012F), true},
        {"no filter: 0x0131", 0xD, 0x0130, Reply(0x80, 0x0131), true},
        {"15 bytes", 0x1, 0, Resized(Reply(0x80, 0x0130), 15), false},
        {"17 bytes, the first 16 valid", 0x1, 0, Resized(Reply(0x80, 0x0130), 17), false},
        {"1500 bytes, the first 16 valid", 0x1, 0, Resized(Reply(0x80, 0x0130), 1500), false},
        {"empty datagram", 0x1, 0, Bytes{}, false},
    };
    for (const auto& c : cases) {
        CUnitFinder finder(ProbesPerPass(1, kLoopback));
        Queue(c.datagram);
        const InterfaceAddress table[] = {{kLoopback, kHostMask}};
        finder.Start(c.flags, c.bound, 1, table);
        ASSERT_TRUE(Ends(finder)) << c.why;
        const SearchResult expected =
            c.accepted
                ? SearchResult{kLoopback, c.datagram[7],
                               static_cast<std::uint16_t>(c.datagram[8] << 8 | c.datagram[9])}
                : SearchResult{0, 0x80, 0};
        EXPECT_EQ(ResultOf(finder), expected) << c.why;
        EXPECT_EQ(TakeProbes(0ms).size(), 1U) << c.why << ": the pass of one probe";
    }
}

// Every queued datagram is read at once within a receive slot: however many rejected ones
// stand ahead of the valid reply, one probe is enough.
TEST_F(UnitFinderTest, RejectedDatagramsAheadOfAValidOneAreReadAtOnce) {
    std::vector<Bytes> manyChildUnits(12, Reply(0x81, 1));
    manyChildUnits.push_back(Reply(0x80, 0x0130));
    const struct {
        const char* why;
        std::vector<Bytes> queued;
    } cases[] = {
        {"a child unit first", {Reply(0x81, 0x0101), Reply(0x80, 0x0130)}},
        {"cut and short datagrams first",
         {Resized(Reply(0x80, 0x0111), 17), Resized(Reply(0x80, 0x0112), 15), Reply(0x80, 0x0130)}},
        {"four bad ones",
         {Reply(0x81, 1), Reply(0x82, 2), Reply(0x80, 3, 0x0101), Bytes{}, Reply(0x80, 0x0130)}},
        {"more bad ones than a probe has slots", manyChildUnits},
    };
    for (const auto& c : cases) {
        // A clock that would allow a second probe, had the first not been enough.
        CUnitFinder finder(ProbesPerPass(2, kLoopback));
        for (const Bytes& d : c.queued) {
            Queue(d);
        }
        const InterfaceAddress table[] = {{kLoopback, kHostMask}};
        finder.Start(0x1, 0, 1, table);
        ASSERT_TRUE(Ends(finder)) << c.why;
        EXPECT_EQ(ResultOf(finder), (SearchResult{kLoopback, 0x80, 0x0130})) << c.why;
        EXPECT_EQ(TakeProbes(0ms).size(), 1U) << c.why << ": one probe was enough";
    }
}

// A reply is taken only from a sender inside the subnet of one of the interfaces; one
// from anywhere else is consumed like a wrong type, and a valid one behind it still wins.
// Each unit taken names the interface that admitted it; an entry of one address alone
// stands for a unit probed by its address, not for one of ours.
TEST_F(UnitFinderTest, AReplyFromOutsideTheInterfacesSubnetsIsRejected) {
    const UdpPeer elsewhere(0x7F000002, 0); // 127.0.0.2
    ASSERT_TRUE(elsewhere.IsOpen());
    const struct {
        const char* why = nullptr;
        std::vector<InterfaceAddress> table;
        std::vector<SearchResult> found;
    } cases[] = {
        {"only 127.0.0.1 is on the subnet",
         {{kLoopback, kHostMask}},
         {{kLoopback, 0x80, 0x0130, 0}}},
        {"both are on 127.0.0.0/8",
         {{kLoopback, 0xFF000000}},
         {{0x7F000002, 0x80, 0x0200, kLoopback}, {kLoopback, 0x80, 0x0130, kLoopback}}},
        {"the narrowest subnet names the interface",
         {{0x7F000005, 0xFF000000}, {0x7F000009, 0xFFFFFF00}},
         {{0x7F000002, 0x80, 0x0200, 0x7F000009}, {kLoopback, 0x80, 0x0130, 0x7F000009}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const InterfaceAddress& first = c.table.front();
        CUnitFinder finder(ProbesPerPass(1, first.address | ~first.mask));
        ASSERT_TRUE(elsewhere.SendTo(Reply(0x80, 0x0200), kLoopback, dd::kFinderPort));
        Queue(Reply(0x80, 0x0130));
        finder.Start(0x1, 0, static_cast<std::int32_t>(c.table.size()), c.table.data());
        ASSERT_TRUE(Ends(finder));
        EXPECT_EQ(ResultOf(finder), c.found.front());
        EXPECT_EQ(finder.GetFoundUnits(), c.found);
        TakeProbes(0ms);
    }
}

// Every round probes every interface, in the table's order, each broadcast address once.
// The clock moves one second with each round: pass 0 ends when it is 6 seconds on, after
// the sixth round. Then it is set back, so pass 1 runs to its cap of 20 rounds, and the
// search gives up: one pass per interface, though each probed them all.
TEST_F(UnitFinderTest, EveryRoundProbesEveryInterfaceAndPassesFollowTheClock) {
    CUnitFinder finder(Scaled([](const Probes& seen) -> std::int64_t {
        const auto rounds = static_cast<std::int64_t>(CountTo(seen, 0x7F0000FF));
        return rounds <= 6 ? 1000 + rounds : 500;
    }));
    const InterfaceAddress table[] = {
        {0x7F000001, 0xFFFFFF00}, // probes 127.0.0.255
        {0x7F010203, 0xFFFF0000}, // probes 127.1.255.255
        {0x7F000002, 0xFFFFFF00}, // another address on 127.0.0.0/24: the same broadcast
    };
    finder.Start(0x1, 0, 3, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(ResultOf(finder).address, 0U);

    // Pass 0 of 6 rounds, pass 1 set back, pass 2 (its clock still set back) to the cap.
    const Probes probes = TakeProbes();
    ASSERT_EQ(probes.size(), 2U * (6 + 20 + 20));
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i].to, i % 2 == 0 ? 0x7F0000FFU : 0x7F01FFFFU) << "probe " << i;
        EXPECT_EQ(probes[i].bytes, kBaseProbe) << "probe " << i;
        EXPECT_EQ(probes[i].fromPort, dd::kFinderPort) << "probe " << i;
    }
}

TEST_F(UnitFinderTest, SearchFlagsZeroAcceptNothingAndRunEveryPass) {
    CUnitFinder finder(Frozen());
    Queue(Reply(0x80, 0x0130));
    Queue(Reply(0x81, 0x0130));
    const InterfaceAddress table[] = {{kLoopback, kHostMask}, {kLoopback, kHostMask}};
    finder.Start(0x0, 0, 2, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(ResultOf(finder), (SearchResult{0, 0x80, 0}));
    const auto probes = m_unit.ReceiveAll(50ms);
    ASSERT_EQ(probes.size(), 40U);
    EXPECT_EQ(probes.front().bytes[7], 0) << "unit selector";
}

// Every probe fails and costs a pause of its own, 20 to a pass: the search gives up only
// after both passes' pauses, having sent nothing.
TEST_F(UnitFinderTest, APortTakenByAnotherSocketLeavesASearchThatSendsNothing) {
    const UdpPeer squatter(0, dd::kFinderPort);
    ASSERT_TRUE(squatter.IsOpen());
    FinderRuntime runtime = Frozen();
    runtime.sendFailurePause = 5ms;
    CUnitFinder finder(runtime);
    const InterfaceAddress table[] = {{kLoopback, kHostMask}, {kLoopback, kHostMask}};
    const auto start = std::chrono::steady_clock::now();
    finder.Start(0x1, 0, 2, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * 20 * runtime.sendFailurePause);
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_TRUE(m_unit.ReceiveAll(50ms).empty());
    EXPECT_FALSE(squatter.Receive(0ms).has_value());
}

// The worker waits for replies in slots of 5 s here: a Stop that did not wake it would
// take that long.
TEST_F(UnitFinderTest, StopWhileSearchingEndsTheWorkerAtOnce) {
    const zeltest::WorkerCounter app;
    FinderRuntime runtime; // the real clock
    runtime.receiveWait = 5s;
    CUnitFinder finder(runtime);
    const InterfaceAddress table[] = {{kLoopback, kHostMask}};
    finder.Start(0x1, 0, 1, table);
    ASSERT_TRUE(m_unit.Receive(2s).has_value());
    std::this_thread::sleep_for(150ms); // inside the receive waits of a probe
    EXPECT_TRUE(finder.IsRunning());
    EXPECT_EQ(app.Running(), 1);

    const auto before = std::chrono::steady_clock::now();
    finder.Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, 1s);
    EXPECT_FALSE(finder.IsRunning());
    EXPECT_FALSE(finder.IsStopRequested());
    EXPECT_EQ(app.Running(), 0);
    EXPECT_EQ(ResultOf(finder).address, 0U);
    m_unit.ReceiveAll(0ms);
    EXPECT_FALSE(m_unit.Receive(300ms).has_value()) << "a probe after Stop";
}

// Nothing to wait for: the bound only keeps out a Stop that hangs.
TEST_F(UnitFinderTest, StopWhenIdleReturnsAtOnce) {
    CUnitFinder finder(ProbesPerPass(1, kLoopback));
    const auto timed = [&] {
        const auto before = std::chrono::steady_clock::now();
        finder.Stop();
        return std::chrono::steady_clock::now() - before;
    };
    EXPECT_LT(timed(), 1s) << "never started";
    EXPECT_FALSE(finder.IsStopRequested());

    const InterfaceAddress table[] = {{kLoopback, kHostMask}};
    finder.Start(0x1, 0, 1, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_LT(timed(), 1s) << "after a search";
    EXPECT_FALSE(finder.IsStopRequested());
}

TEST_F(UnitFinderTest, StartWhileRunningChangesNothing) {
    FinderRuntime runtime = Frozen();
    runtime.receiveWait = 20ms; // a search of some seconds
    CUnitFinder finder(runtime);
    const InterfaceAddress first[] = {{kLoopback, kHostMask}};
    const InterfaceAddress second[] = {{0x7F000002, kHostMask}};
    finder.Start(0x1, 0, 1, first);
    ASSERT_TRUE(m_unit.Receive(2s).has_value());
    ASSERT_TRUE(finder.IsRunning());
    finder.Start(0x2, 0, 1, second);

    // A child unit would be taken by the second search, a base unit only by the first.
    Queue(Reply(0x81, 0x0001));
    Queue(Reply(0x80, 0x0002));
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(ResultOf(finder), (SearchResult{kLoopback, 0x80, 0x0002}));
    for (const auto& probe : m_unit.ReceiveAll(50ms)) {
        EXPECT_EQ(probe.to, kLoopback);
        EXPECT_EQ(probe.bytes, kBaseProbe);
    }
}

TEST_F(UnitFinderTest, AThreadThatCannotStartLeavesTheFinderIdle) {
    const zeltest::WorkerCounter app;
    FinderRuntime runtime;
    runtime.startThread = [](const std::function<void()>&) -> std::thread {
        throw std::system_error(EAGAIN, std::generic_category());
    };
    CUnitFinder finder(runtime);
    Queue(Reply(0x80, 0x0130));
    const InterfaceAddress table[] = {{kLoopback, kHostMask}};
    finder.Start(0x1, 0, 1, table);
    EXPECT_FALSE(finder.IsRunning());
    EXPECT_EQ(ResultOf(finder).address, 0U);
    const auto before = std::chrono::steady_clock::now();
    finder.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "a Stop with no worker hangs";
    EXPECT_EQ(app.Running(), 0);
    EXPECT_FALSE(m_unit.Receive(50ms).has_value()) << "no probe without a worker";
}

TEST_F(UnitFinderTest, AFoundUnitStaysThroughALaterSearch) {
    CUnitFinder finder(ProbesPerPass(1, kLoopback));
    const InterfaceAddress table[] = {{kLoopback, kHostMask}};
    Queue(Reply(0x80, 0x0130));
    finder.Start(0x1, 0, 1, table);
    ASSERT_TRUE(Ends(finder));
    ASSERT_EQ(ResultOf(finder), (SearchResult{kLoopback, 0x80, 0x0130}));
    ASSERT_EQ(TakeProbes(0ms).size(), 1U);

    finder.Start(0x1, 0, 1, table); // nothing answers this time
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(TakeProbes().size(), 1U) << "the second search ran its pass";
    EXPECT_EQ(ResultOf(finder), (SearchResult{kLoopback, 0x80, 0x0130}));
}

// The reply observer hears every valid reply from a sender on the interfaces' subnets,
// before the search flags judge it: with flags that accept nothing, a lister hears every
// unit and the pass still runs its course. Invalid datagrams and strangers are not heard.
TEST_F(UnitFinderTest, TheReplyObserverHearsEveryValidReplyFromAnAdmittedSender) {
    const UdpPeer elsewhere(0x7F000002, 0); // 127.0.0.2, outside the /32 below
    ASSERT_TRUE(elsewhere.IsOpen());
    const struct {
        const char* why;
        std::uint32_t flags;
        std::vector<SearchResult> heard;
        SearchResult found;
    } cases[] = {
        {"accept nothing",
         0x0,
         {{kLoopback, 0x81, 0x0131}, {kLoopback, 0x80, 0x0120}, {kLoopback, 0x81, 0x0132}},
         {0, 0x80, 0}},
        // Once the base unit is taken the search listens on for the rest of the round,
        // and the observer hears what comes meanwhile.
        {"accept base units",
         0x1,
         {{kLoopback, 0x81, 0x0131}, {kLoopback, 0x80, 0x0120}, {kLoopback, 0x81, 0x0132}},
         {kLoopback, 0x80, 0x0120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CUnitFinder finder(ProbesPerPass(1, kLoopback));
        std::mutex mutex;
        std::vector<SearchResult> heard;
        finder.SetReplyObserver([&](const SearchResult& unit) {
            const std::lock_guard lock(mutex);
            heard.push_back(unit);
        });
        Queue(Reply(0x81, 0x0131));
        Queue(Resized(Reply(0x80, 0x0110), 17));
        Queue(Reply(0x82, 0x0111));
        Queue(Reply(0x80, 0x0112, 0x0101));
        ASSERT_TRUE(elsewhere.SendTo(Reply(0x80, 0x0200), kLoopback, dd::kFinderPort));
        Queue(Reply(0x80, 0x0120));
        Queue(Reply(0x81, 0x0132));
        const InterfaceAddress table[] = {{kLoopback, kHostMask}};
        finder.Start(c.flags, 0, 1, table);
        ASSERT_TRUE(Ends(finder));
        EXPECT_EQ(ResultOf(finder), c.found);
        const std::lock_guard lock(mutex);
        EXPECT_EQ(heard, c.heard);
        TakeProbes(0ms);
    }
}

// After a broadcast that brings no accepted reply, each neighbour the kernel lists on the
// pass's subnet gets the probe once per pass, unicast, from the finder's port: never our
// own address, the network or the broadcast address, nor anything off the subnet (all of
// these are local here, so a probe to any of them would be seen).
TEST_F(UnitFinderTest, AfterABroadcastEachNeighbourOfTheSubnetIsProbedOncePerPass) {
    FinderRuntime runtime = ProbesPerPass(3, 0x7F0000FF);
    std::atomic<int> looks{0};
    runtime.neighbours = [&looks] {
        looks.fetch_add(1);
        return std::vector<std::uint32_t>{
            0x7F000005, // 127.0.0.5
            kLoopback,  // our own
            0x7F000000, // the network
            0x7F0000FF, // the broadcast
            0x7F000105, // 127.0.1.5, off the /24
            0x0A4D0001, // the test LAN's address, off the subnet
            0x7F000009, // 127.0.0.9
            0x7F000005, // listed twice
        };
    };
    CUnitFinder finder(runtime);
    const InterfaceAddress table[] = {{kLoopback, 0xFFFFFF00}, {kLoopback, 0xFFFFFF00}};
    finder.Start(0x1, 0, 2, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_EQ(looks.load(), 6) << "one look after each of the six broadcasts";

    std::vector<std::uint32_t> destinations;
    for (const auto& probe : TakeProbes()) {
        destinations.push_back(probe.to);
        EXPECT_EQ(probe.bytes, kBaseProbe);
        EXPECT_EQ(probe.fromPort, dd::kFinderPort);
    }
    const std::vector<std::uint32_t> pass = {0x7F0000FF, 0x7F000005, 0x7F000009, 0x7F0000FF,
                                             0x7F0000FF};
    std::vector<std::uint32_t> expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(destinations, expected);
}

// Entries without a subnet of several hosts (an address the user named, a /31) probe no
// neighbour, and do not even look.
TEST_F(UnitFinderTest, WithoutASubnetOfSeveralHostsNoNeighbourIsProbed) {
    const struct {
        const char* why;
        std::vector<InterfaceAddress> table;
    } cases[] = {
        {"an address of its own", {{kLoopback, kHostMask}}},
        {"a /31", {{kLoopback, 0xFFFFFFFE}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FinderRuntime runtime = ProbesPerPass(2, kLoopback);
        std::atomic<int> looks{0};
        runtime.neighbours = [&looks] {
            looks.fetch_add(1);
            return std::vector<std::uint32_t>{0x7F000000, 0x7F000005};
        };
        CUnitFinder finder(runtime);
        finder.Start(0x1, 0, static_cast<std::int32_t>(c.table.size()), c.table.data());
        ASSERT_TRUE(Ends(finder));
        EXPECT_EQ(looks.load(), 0);
        for (const auto& probe : TakeProbes()) {
            EXPECT_EQ(probe.to, c.table.front().address | ~c.table.front().mask);
        }
    }
}

// A unit behind a stateful firewall, played on 127.0.0.7: it answers only the probe sent
// to its own address. Its answer is taken or rejected as every reply is.
TEST_F(UnitFinderTest, ANeighboursAnswerToItsOwnProbeIsJudgedAsEveryReply) {
    const UdpPeer seven(0x7F000007, 0);
    ASSERT_TRUE(seven.IsOpen());
    const struct {
        const char* why;
        Bytes reply;
        SearchResult expected;
    } cases[] = {
        {"a base unit", Reply(0x80, 0x0130), {0x7F000007, 0x80, 0x0130, kLoopback}},
        {"a child unit while a base unit is wanted", Reply(0x81, 0x0130), {0, 0x80, 0}},
        {"17 bytes", Resized(Reply(0x80, 0x0130), 17), {0, 0x80, 0}},
        {"revision 0x0101", Reply(0x80, 0x0130, 0x0101), {0, 0x80, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The stand-in reads the probes here, so the clock goes by the broadcasts it has
        // counted: a pass of 4, or a little more when the stand-in lags.
        std::atomic<int> broadcasts{0};
        FinderRuntime runtime;
        runtime.receiveWait = 20ms;
        runtime.sendFailurePause = 20ms;
        runtime.wholeSeconds = [&broadcasts] { return kPassSeconds * broadcasts.load() / 4; };
        runtime.neighbours = [] { return std::vector<std::uint32_t>{0x7F000007}; };
        CUnitFinder finder(runtime);
        std::atomic<bool> done{false};
        std::atomic<int> answered{0};
        std::thread unit([&] {
            while (!done.load()) {
                const auto probe = m_unit.Receive(10ms);
                if (probe && probe->to == 0x7F0000FF) {
                    broadcasts.fetch_add(1);
                }
                if (probe && probe->to == 0x7F000007 &&
                    seven.SendTo(c.reply, kLoopback, dd::kFinderPort)) {
                    answered.fetch_add(1);
                }
            }
        });
        const InterfaceAddress table[] = {{kLoopback, 0xFFFFFF00}};
        finder.Start(0x1, 0, 1, table);
        const bool ended = Ends(finder);
        done.store(true);
        unit.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ResultOf(finder), c.expected);
        EXPECT_EQ(answered.load(), 1) << "one unicast probe in the pass";
    }
}

// 500 neighbours on a /16: each pass probes the first 64 the kernel lists, and no more.
TEST_F(UnitFinderTest, OfFiveHundredNeighboursAPassProbesSixtyFour) {
    std::vector<std::uint32_t> many;
    many.reserve(500);
    for (std::uint32_t i = 0; i < 500; ++i) {
        many.push_back(0x7F000100 + i); // from 127.0.1.0
    }
    FinderRuntime runtime = ProbesPerPass(3, 0x7F00FFFF);
    runtime.neighbours = [many] { return many; };
    CUnitFinder finder(runtime);
    const InterfaceAddress table[] = {{kLoopback, 0xFFFF0000}, {kLoopback, 0xFFFF0000}};
    finder.Start(0x1, 0, 2, table);
    ASSERT_TRUE(Ends(finder));

    std::vector<std::uint32_t> unicast;
    std::size_t broadcasts = 0;
    for (const auto& probe : TakeProbes()) {
        if (probe.to == 0x7F00FFFF) {
            ++broadcasts;
        } else {
            unicast.push_back(probe.to);
        }
    }
    EXPECT_EQ(broadcasts, 6U);
    std::vector<std::uint32_t> expected(many.begin(), many.begin() + 64);
    expected.insert(expected.end(), many.begin(), many.begin() + 64);
    EXPECT_EQ(unicast, expected);
}

// Units on 127.0.0.2 to .4 answer the first probe of a search, each after its own delay,
// while the finder listens at its real pace (slots of 100 ms; a clock that stands still, so
// only a unit found ends the search). After the first unit taken the finder listens to the
// end of the round (500 ms) and at least 300 ms, keeps every other base unit that answers
// meanwhile, and then ends by itself, after that one round.
TEST_F(UnitFinderTest, EveryBaseUnitThatAnswersWithTheFirstIsKept) {
    constexpr std::uint32_t kTwo = 0x7F000002, kThree = 0x7F000003, kFour = 0x7F000004;
    const UdpPeer two(kTwo, 0), three(kThree, 0), four(kFour, 0);
    ASSERT_TRUE(two.IsOpen() && three.IsOpen() && four.IsOpen());
    const auto peer = [&](std::uint32_t address) -> const UdpPeer& {
        return address == kTwo ? two : address == kThree ? three : four;
    };
    struct Answer {
        std::uint32_t from;
        std::chrono::milliseconds after; // the probe
        Bytes reply;
    };
    const struct {
        const char* why;
        std::vector<Answer> answers;
        std::vector<SearchResult> found;
    } cases[] = {
        {"a second unit 200 ms after the first",
         {{kTwo, 0ms, Reply(0x80, 0x0120)}, {kThree, 200ms, Reply(0x80, 0x0130)}},
         {{kTwo, 0x80, 0x0120, kLoopback}, {kThree, 0x80, 0x0130, kLoopback}}},
        {"late in the round, after 300 ms",
         {{kTwo, 0ms, Reply(0x80, 0x0120)}, {kThree, 400ms, Reply(0x80, 0x0130)}},
         {{kTwo, 0x80, 0x0120, kLoopback}, {kThree, 0x80, 0x0130, kLoopback}}},
        {"the first late in the round: 300 ms after it, beyond the round",
         {{kTwo, 400ms, Reply(0x80, 0x0120)}, {kThree, 620ms, Reply(0x80, 0x0130)}},
         {{kTwo, 0x80, 0x0120, kLoopback}, {kThree, 0x80, 0x0130, kLoopback}}},
        {"after the round and the 300 ms",
         {{kTwo, 0ms, Reply(0x80, 0x0120)}, {kThree, 850ms, Reply(0x80, 0x0130)}},
         {{kTwo, 0x80, 0x0120, kLoopback}}},
        {"a child unit, the first unit again, another unit",
         {{kTwo, 0ms, Reply(0x80, 0x0120)},
          {kThree, 100ms, Reply(0x81, 0x0130)},
          {kTwo, 150ms, Reply(0x80, 0x0121)},
          {kFour, 200ms, Reply(0x80, 0x0140)}},
         {{kTwo, 0x80, 0x0120, kLoopback}, {kFour, 0x80, 0x0140, kLoopback}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FinderRuntime runtime; // the real waits
        runtime.wholeSeconds = [] { return std::int64_t{0}; };
        CUnitFinder finder(runtime);
        std::thread units([&] {
            if (!m_unit.Receive(5s)) {
                return;
            }
            const auto probed = std::chrono::steady_clock::now();
            for (const Answer& a : c.answers) {
                std::this_thread::sleep_until(probed + a.after);
                peer(a.from).SendTo(a.reply, kLoopback, dd::kFinderPort);
            }
        });
        const InterfaceAddress table[] = {{kLoopback, 0xFF000000}};
        finder.Start(0x1, 0, 1, table);
        const bool ended = Ends(finder);
        units.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ResultOf(finder), c.found.front());
        EXPECT_EQ(finder.GetFoundUnits(), c.found);
        EXPECT_TRUE(m_unit.ReceiveAll(0ms).empty()) << "a second round";
        finder.Stop();
    }
}

// Every datagram that comes to the port is counted, and of those the ones that are a
// unit's reply, whoever sent it and whatever the search wants; over every search of the
// finder.
TEST_F(UnitFinderTest, WhatCameToThePortIsCounted) {
    const UdpPeer elsewhere(0x7F000002, 0); // outside the /32 below
    ASSERT_TRUE(elsewhere.IsOpen());
    CUnitFinder finder(ProbesPerPass(1, kLoopback));
    EXPECT_EQ(finder.Traffic().datagrams, 0U);
    const InterfaceAddress table[] = {{kLoopback, kHostMask}};
    Queue(Resized(Reply(0x80, 0x0130), 15));
    Queue(Resized(Reply(0x80, 0x0130), 1500));
    Queue(Bytes(dd::kSize, 0x41));
    finder.Start(0x1, 0, 1, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(finder.Traffic().datagrams, 3U);
    EXPECT_EQ(finder.Traffic().unitReplies, 0U);

    Queue(Reply(0x81, 0x0130));
    ASSERT_TRUE(elsewhere.SendTo(Reply(0x80, 0x0130), kLoopback, dd::kFinderPort));
    Queue(Reply(0x80, 0x0130, 0x0101)); // a revision we do not know: no reply of ours
    finder.Start(0x1, 0, 1, table);
    ASSERT_TRUE(Ends(finder));
    EXPECT_EQ(ResultOf(finder).address, 0U);
    EXPECT_EQ(finder.Traffic().datagrams, 6U);
    EXPECT_EQ(finder.Traffic().unitReplies, 2U);
    TakeProbes(0ms);
}

// 300 interfaces, 127.1.0.1/24 to 127.2.49.1/24: each round probes their broadcast
// addresses in the table's order, the rounds keep their pace (five slots of 100 ms between
// them), the worker stays mostly idle, and Stop ends it at once. (A round's 300 probes come
// faster than the stand-in reads them: the last of each may be dropped on its way in.)
TEST_F(UnitFinderTest, ThreeHundredInterfacesAreProbedEveryRound) {
    std::vector<InterfaceAddress> table;
    table.reserve(300);
    for (std::uint32_t i = 0; i < 300; ++i) {
        table.push_back({0x7F000001 | (1 + i / 250) << 16 | (i % 250) << 8, 0xFFFFFF00});
    }
    const auto indexOf = [&table](std::uint32_t to) {
        return std::ranges::find_if(
                   table, [to](const InterfaceAddress& e) { return (e.address | ~e.mask) == to; }) -
               table.begin();
    };
    std::atomic<std::int64_t> cpuUs{-1};
    FinderRuntime runtime;
    runtime.wholeSeconds = [] { return std::int64_t{0}; };
    runtime.startThread = [&cpuUs](std::function<void()> work) {
        return std::thread([&cpuUs, work = std::move(work)] {
            work();
            rusage usage{};
            ::getrusage(RUSAGE_THREAD, &usage);
            const auto us = [](const timeval& t) {
                return std::int64_t{t.tv_sec} * 1000000 + t.tv_usec;
            };
            cpuUs.store(us(usage.ru_utime) + us(usage.ru_stime), std::memory_order_release);
        });
    };
    CUnitFinder finder(runtime);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    finder.Start(0x1, 0, static_cast<std::int32_t>(table.size()), table.data());
    // Each round as the table indexes that arrived, and when its first one came.
    std::vector<std::vector<std::ptrdiff_t>> rounds;
    std::vector<Clock::time_point> began;
    while (Clock::now() - start < 1300ms) {
        const auto probe = m_unit.Receive(20ms);
        if (!probe) {
            continue;
        }
        const std::ptrdiff_t index = indexOf(probe->to);
        ASSERT_LT(index, 300) << "a probe to " << std::hex << probe->to;
        if (index == 0) {
            rounds.emplace_back();
            began.push_back(Clock::now());
        }
        ASSERT_FALSE(rounds.empty()) << "the first round did not begin with the first entry";
        rounds.back().push_back(index);
    }
    ASSERT_TRUE(finder.IsRunning());
    const auto before = Clock::now();
    finder.Stop();
    const auto stopped = Clock::now();
    EXPECT_LT(stopped - before, 1s);
    ASSERT_EQ(rounds.size(), 3U) << "rounds of 0.5 s in 1.3 s";
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        EXPECT_TRUE(std::ranges::is_sorted(rounds[r]) &&
                    std::ranges::adjacent_find(rounds[r]) == rounds[r].end())
            << "round " << r << " out of the table's order";
        EXPECT_GE(rounds[r].size(), 150U) << "round " << r;
        if (r > 0) {
            EXPECT_GE(began[r] - began[r - 1], 450ms) << "round " << r;
        }
    }
    const auto cpu = std::chrono::microseconds(cpuUs.load(std::memory_order_acquire));
    const auto elapsed = stopped - start;
    std::printf(
        "[ figures  ] 300 interfaces: worker CPU %lld ms over %lld ms\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count()),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    EXPECT_GE(cpu.count(), 0);
    EXPECT_LT(cpu, elapsed / 4);
}

// The one search in real time: a pass over one silent network lasts 5 to 6.5 seconds
// (whole-second clock, about half a second per probe).
TEST_F(UnitFinderTest, ARealPassWithoutAnswerLastsAboutSixSeconds) {
    CUnitFinder finder;
    const InterfaceAddress table[] = {{kLoopback, kHostMask}};
    const auto before = std::chrono::steady_clock::now();
    finder.Start(0x1, 0, 1, table);
    ASSERT_TRUE(Ends(finder));
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 4900ms);
    EXPECT_LE(took, 7500ms);
    EXPECT_EQ(ResultOf(finder).address, 0U);
    const auto probes = m_unit.ReceiveAll(50ms).size();
    EXPECT_GE(probes, 9U);
    EXPECT_LE(probes, 14U);
}

} // namespace
