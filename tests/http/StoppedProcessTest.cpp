// The sending process stopped (Ctrl+Z, SIGSTOP) for longer than the watchdog while the
// unit's answer to a block is on its way, then continued: the answer came in time, so
// the block is not sent again and the transfer goes on. In scaled time, a 1 s watchdog
// and a 2.5 s stop; terminal_run_test stops zel-update for 15 s against the real 12 s.
#include "support/Fixtures.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace zeltest;

TEST(StoppedProcess, AnAnswerThatCameWhileItWasStoppedCountsAndTheBlockIsNotSentAgain) {
    SimulatedUnit unit({"--no-udp", "--http-script", "5:delay=800"});
    ASSERT_TRUE(unit.Ready());
    const char* sender = std::getenv("ZEL_SCALED_SENDER");
    ASSERT_NE(sender, nullptr);
    Subprocess transfer({sender, HostAddress(UnitHost::A), "1000"});
    ASSERT_TRUE(transfer.Started());

    ASSERT_TRUE(unit.Said("block=5 verdict=ok", 30s));
    transfer.Signal(SIGSTOP);
    ASSERT_TRUE(transfer.Stopped(1s));
    // The answer goes out while nothing of the sender runs, and waits in its kernel.
    ASSERT_TRUE(unit.Said("block=5 action=status status=200", 5s));
    std::this_thread::sleep_for(2500ms);
    ASSERT_EQ(unit.Events("http-request").size(), 6U) << "the stop came after block 5's answer";
    transfer.Signal(SIGCONT);

    EXPECT_EQ(transfer.ExitStatus(30s), 0);
    EXPECT_NE(transfer.Out().find("box アップデートを完了しました。"), std::string::npos)
        << transfer.Out();
    EXPECT_TRUE(unit.Said("http-payload blocks=32 sha256=" + EmbeddedPayloadSha256(), 5s));
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 32U) << "a block was sent again:" << RequestList(requests);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["block"], std::to_string(i));
        EXPECT_EQ(requests[i]["verdict"], "ok") << "block " << i;
    }
}

} // namespace
