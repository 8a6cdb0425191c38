// The one run at the real times: a hung unit is given up after 12 s and asked again.
#include "HttpTestSupport.h"
#include "SimulatedUnit.h"
#include "http/CHttp.h"

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

class HttpWatchdog : public WorkerTest {};

TEST_F(HttpWatchdog, AHungFirstAttemptIsAbortedAfterTwelveSecondsAndTheSecondSucceeds) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    CHttp http;
    auto frame = Frame(0);
    std::uint32_t length = frame.size();
    std::uint32_t status = 0;
    std::int32_t result = -1;
    const auto start = std::chrono::steady_clock::now();
    http.Request(http::kModeSend, SimulatedUnit::Address(), "update", frame.data(), &length,
                 &status, &result);
    const auto took = Since(start);
    EXPECT_EQ(result, http::kDone);
    EXPECT_EQ(status, 200U);
    EXPECT_STREQ(http.GetErrorText(), "");
    EXPECT_GE(took, 12500ms) << "12 s watchdog and the 0.5 s pause";
    EXPECT_LT(took, 20s);
    EXPECT_EQ(m_workers.Started(), 2);
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 2U);
}

} // namespace
