// A search of zel-update in scaled time, against a stand-in unit on loopback: with a
// deadline it is the whole search time, and the finder's passes go again until it.
#include "terminal/UnitSearch.h"

#include "discovery/DiscoveryDatagram.h"
#include "discovery/UnitAddress.h"
#include "support/UdpPeer.h"
#include "terminal/Interruption.h"
#include "terminal/UnitListing.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = UnitSearch::Clock;
using zeltest::UdpPeer;
namespace dd = DiscoveryDatagram;

constexpr std::uint32_t kLoopback = 0x7F000001;

// A pass of about 0.2 s: the whole-second clock moves a second at every look, so a pass
// ends after a few probes, each followed by five slots of 10 ms.
FinderRuntime ShortPasses() {
    FinderRuntime runtime;
    runtime.receiveWait = 10ms;
    runtime.sendFailurePause = 10ms;
    runtime.wholeSeconds = [calls = std::make_shared<std::atomic<std::int64_t>>(0)] {
        return calls->fetch_add(1);
    };
    return runtime;
}

std::vector<std::uint8_t> BaseUnitReply() {
    std::vector<std::uint8_t> r = {'R', 'E', 'P', 'L', 'Y', 0x01, 0x00, 0x80, 0x01, 0x30};
    r.resize(dd::kSize, 0x00);
    return r;
}

class SearchTime : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_unit.IsOpen()) << "port 12103 on loopback is taken"; }

    // When each probe reached the stand-in, from the start.
    std::vector<Clock::duration> ProbeTimes(Clock::time_point start) const {
        std::vector<Clock::duration> times;
        while (const auto d = m_unit.Receive(0ms)) {
            times.push_back(Clock::now() - start); // read at the end: an upper bound
        }
        return times;
    }

    Interruption m_interruption{[] {}};
    UdpPeer m_unit{kLoopback, dd::kUnitPort};
    const std::vector<InterfaceAddress> m_target{UnicastTarget(kLoopback)};
};

// probe accepts nothing: with a deadline far beyond one pass it goes on probing until the
// deadline; without one it ends with its pass.
TEST_F(SearchTime, WithADeadlineThePassesGoAgainUntilIt) {
    UnitSearch search(m_interruption, ShortPasses());
    auto start = Clock::now();
    EXPECT_EQ(search.Run(0, 0, m_target, std::nullopt), UnitSearch::End::NotFound);
    const auto onePass = Clock::now() - start;
    EXPECT_LT(onePass, 1s);
    const auto probesOfOnePass = m_unit.ReceiveAll(0ms).size();
    ASSERT_GT(probesOfOnePass, 0U);

    start = Clock::now();
    EXPECT_EQ(search.Run(0, 0, m_target, start + 1500ms), UnitSearch::End::NotFound);
    const auto whole = Clock::now() - start;
    EXPECT_GE(whole, 1500ms);
    EXPECT_LT(whole, 2500ms);
    // Several passes' probes.
    EXPECT_GE(m_unit.ReceiveAll(0ms).size(), 3 * probesOfOnePass);
}

// send accepts the first base unit: one that answers only after the first passes is still
// found, as long as the deadline has not passed; at once, not at the deadline.
TEST_F(SearchTime, AUnitThatAnswersLateInTheSearchTimeIsFound) {
    UnitSearch search(m_interruption, ShortPasses());
    UnitListing heard;
    search.SetReplyObserver([&heard](const SearchResult& unit) { heard.Add(unit); });
    std::atomic<bool> answering{false};
    std::thread unit([&] {
        const auto until = Clock::now() + 5s;
        while (Clock::now() < until) {
            if (const auto probe = m_unit.Receive(20ms); probe && answering.load()) {
                m_unit.SendTo(BaseUnitReply(), kLoopback, dd::kFinderPort);
                return;
            }
        }
    });
    const auto start = Clock::now();
    std::thread later([&] {
        std::this_thread::sleep_for(800ms);
        answering = true;
    });
    const auto end = search.Run(dd::kAcceptBaseUnit, 0, m_target, start + 3s);
    const auto took = Clock::now() - start;
    later.join();
    unit.join();
    EXPECT_EQ(end, UnitSearch::End::Found);
    EXPECT_EQ(search.Result().address, kLoopback);
    EXPECT_GE(took, 800ms);
    EXPECT_LT(took, 2500ms);
    EXPECT_EQ(heard.Units().size(), 1U);
}

// A unit found does not end the run at once: it waits for the finder, which listens on for
// the other units that answer with it, even where that goes past the deadline; and then it
// has them all. 127.0.0.1 answers at once, 127.0.0.2 200 ms later.
TEST_F(SearchTime, AFoundUnitWaitsForTheOthersThatAnswerWithIt) {
    const UdpPeer second(0x7F000002, 0);
    ASSERT_TRUE(second.IsOpen());
    FinderRuntime runtime; // the real waits: slots of 100 ms
    UnitSearch search(m_interruption, runtime);
    std::thread units([&] {
        if (m_unit.Receive(5s)) {
            m_unit.SendTo(BaseUnitReply(), kLoopback, dd::kFinderPort);
            std::this_thread::sleep_for(200ms);
            second.SendTo(BaseUnitReply(), kLoopback, dd::kFinderPort);
        }
    });
    const std::vector<InterfaceAddress> targets = {UnicastTarget(kLoopback),
                                                   UnicastTarget(0x7F000002)};
    const auto start = Clock::now();
    const auto end = search.Run(dd::kAcceptBaseUnit, 0, targets, start + 100ms);
    const auto took = Clock::now() - start;
    units.join();
    EXPECT_EQ(end, UnitSearch::End::Found);
    EXPECT_EQ(search.Result().address, kLoopback);
    const std::vector<SearchResult> found = search.Units();
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0].address, kLoopback);
    EXPECT_EQ(found[1].address, 0x7F000002U);
    // The round's listening, 500 ms, and not much more.
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, 2s);
}

// Ctrl+C between passes ends the search at once.
TEST_F(SearchTime, AnInterruptEndsTheSearchBetweenPasses) {
    UnitSearch search(m_interruption, ShortPasses());
    std::thread ctrlC([&] {
        std::this_thread::sleep_for(600ms);
        m_interruption.OnSignal(SIGINT);
    });
    const auto start = Clock::now();
    EXPECT_EQ(search.Run(0, 0, m_target, start + 10s), UnitSearch::End::Interrupted);
    ctrlC.join();
    EXPECT_LT(Clock::now() - start, 1500ms);
}

} // namespace
