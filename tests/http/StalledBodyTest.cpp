// A block's body held on the wire past the watchdog: the attempt is given up and made
// again. The copy that the kernel still held of the given-up attempt must never reach the
// unit, however much later the network lets it through: a unit that stores blocks as
// they come would take it, and it comes out of order (measured before: block 10 arrived
// after block 31). The real kernel decides this, so the wait after the transfer is real
// time; only the watchdog is scaled.
#include "image/CZELUpdaterDoc.h"
#include "support/Fixtures.h"
#include "support/HttpTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/NftCommand.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"

#include <atomic>
#include <memory>
#include <thread>

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

constexpr int kStalledBlock = 10;

// nft rules on the program's side: the first connection to the unit's port 80 that opens
// once they are set has every segment longer than 100 bytes dropped (its request, not its
// handshake or a reset) for as long as they stand. Later connections pass.
class StalledConnection {
public:
    StalledConnection() = default;
    ~StalledConnection() { Lift(); }
    Q_DISABLE_COPY_MOVE(StalledConnection)

    bool Set() {
        const std::string unit = HostAddress(UnitHost::A);
        m_set = NftRules("table ip zel_stall {\n"
                         "  set stalled { type inet_service; size 1; flags dynamic; }\n"
                         "  chain output {\n"
                         "    type filter hook output priority 0; policy accept;\n"
                         "    ip daddr " +
                             unit + " tcp dport 80 tcp flags syn add @stalled { tcp sport }\n" +
                             "    ip daddr " + unit +
                             " tcp dport 80 tcp sport @stalled meta length > 100 counter drop\n"
                             "  }\n}\n",
                         "stall");
        return m_set;
    }
    // The network passes again.
    bool Lift() {
        if (!m_set) {
            return true;
        }
        m_set = false;
        return Nft({"delete", "table", "ip", "zel_stall"});
    }

private:
    bool m_set = false;
};

struct StallCase {
    const char* name;
    // How long the unit is watched after the transfer, the network open again. A copy
    // held by the kernel goes out again at its next retransmission, seconds apart by then.
    std::chrono::seconds watch;
};

class StalledBody : public WorkerTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledBody, NoCopyOfTheGivenUpAttemptEverReachesTheUnit) {
    SimulatedUnit unit({"--no-udp"});
    ASSERT_TRUE(unit.Ready());
    StalledConnection stall;
    std::atomic<int> workers{0};
    std::atomic<bool> stalled{false};
    http::HttpHooks hooks;
    // Before the first attempt of the block opens its connection.
    hooks.inWorker = [&] {
        if (workers.fetch_add(1) == kStalledBlock) {
            stalled = stall.Set();
        }
    };
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 1s;
    MessageBoxRecorder boxes;
    CZELUpdaterDoc doc;
    {
        CHttp http(timing, hooks);
        doc.SendImage(SimulatedUnit::Address(), http);
    }
    ASSERT_TRUE(stalled);
    ASSERT_TRUE(stall.Lift());
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_EQ(m_workers.Started(), 33) << "one attempt of block 10 given up, one retry";
    EXPECT_TRUE(unit.Said("http-payload blocks=32 sha256=" + EmbeddedPayloadSha256(), 5s));

    std::this_thread::sleep_for(GetParam().watch);
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 32U)
        << "a request beyond the 32 blocks reached the unit:" << RequestList(requests);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["block"], std::to_string(i));
        EXPECT_EQ(requests[i]["verdict"], "ok") << "block " << i << ": " << requests[i]["reason"];
    }
}

INSTANTIATE_TEST_SUITE_P(Watch, StalledBody,
                         ::testing::Values(StallCase{"RealTime", 30s}, StallCase{"Scaled", 5s}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
