// The one run at the real times: a hung unit is given up after 12 s and asked again.
#include "http/CHttp.h"
#include "support/HttpTestSupport.h"
#include "support/SimulatedUnit.h"

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

class HttpWatchdog : public WorkerTest {};

TEST_F(HttpWatchdog, AHungFirstAttemptIsAbortedAfterTwelveSecondsAndTheSecondSucceeds) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    CHttp http;
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 200U);
    EXPECT_EQ(o.error, "");
    EXPECT_GE(o.took, 12500ms) << "12 s watchdog and the 0.5 s pause";
    EXPECT_LT(o.took, 20s);
    EXPECT_EQ(m_workers.Started(), 2);
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 2U);
}

} // namespace
