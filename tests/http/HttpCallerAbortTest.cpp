// CHttp::Abort, as a front end stops a transfer from another thread: the request in flight
// ends at once, and no attempt starts after it, so no second copy of a body ever goes out.
#include "http/CHttp.h"
#include "support/HttpTestSupport.h"
#include "support/SimulatedUnit.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

constexpr const char* kAborted = "Request aborted by the user";

class HttpCallerAbort : public WorkerTest {};

// Block 0 hangs at the unit; the abort comes long before the 12 s watchdog.
TEST_F(HttpCallerAbort, AnAbortEndsAHangingRequestAtOnceWithoutAnotherAttempt) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    CHttp http; // the real times: only the abort can end the wait early
    auto request = std::async(std::launch::async, [&] { return SendBlock0(http); });
    ASSERT_TRUE(unit.Said("block=0 action=hang", 10s));
    const auto aborted = std::chrono::steady_clock::now();
    http.Abort();
    ASSERT_EQ(request.wait_for(5s), std::future_status::ready);
    EXPECT_LT(Since(aborted), 1s);
    const Outcome o = request.get();
    EXPECT_EQ(o.result, http::kFailure);
    EXPECT_EQ(o.status, 0U);
    EXPECT_EQ(o.error, kAborted);
    // The unit sees its connection go, and no second copy of the block.
    EXPECT_TRUE(unit.WaitForEvents("http-gone", 1, 5s));
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 1U);
}

// The watchdog gave the first attempt up; the abort comes in the pause before the next,
// which would otherwise send the body again.
TEST_F(HttpCallerAbort, AnAbortInThePauseBetweenAttemptsEndsTheRequest) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 300ms;
    timing.pause = 20s;
    CHttp http(timing);
    auto request = std::async(std::launch::async, [&] { return SendBlock0(http); });
    ASSERT_TRUE(unit.WaitForEvents("http-gone", 1, 10s)) << "the watchdog gave up the attempt";
    http.Abort();
    ASSERT_EQ(request.wait_for(5s), std::future_status::ready) << "the pause ran on";
    const Outcome o = request.get();
    EXPECT_EQ(o.result, http::kFailure);
    EXPECT_EQ(o.error, kAborted);
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 1U);
}

// An aborted client stays aborted: whatever is asked of it later sends nothing.
TEST_F(HttpCallerAbort, AnAbortedClientSendsNothingMore) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    CHttp http(ScaledTiming());
    EXPECT_EQ(SendBlock0(http).result, http::kDone);
    http.Abort();
    for (int i = 0; i < 3; ++i) {
        const Outcome o = SendBlock0(http);
        EXPECT_EQ(o.result, http::kFailure);
        EXPECT_EQ(o.status, 0U);
        EXPECT_EQ(o.error, kAborted);
        EXPECT_LT(o.took, 1s);
    }
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), 1U);
}

// Aborts from another thread at any moment of a run of requests: each request completes
// or ends aborted, nothing completes after an abort was seen, and at most the one request
// in flight when the abort came reached the unit without completing.
TEST_F(HttpCallerAbort, AbortsAtAnyMomentStopTheRunForGood) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    constexpr int kRuns = 40;
    int completed = 0;
    for (int run = 0; run < kRuns; ++run) {
        CHttp http(ScaledTiming());
        std::thread aborter([&http, run] {
            std::this_thread::sleep_for(std::chrono::microseconds(250 * run));
            http.Abort();
        });
        bool abortSeen = false;
        for (int i = 0; i < 4; ++i) {
            const Outcome o = SendBlock0(http);
            if (o.result == http::kDone) {
                EXPECT_FALSE(abortSeen) << "run " << run << ": a request completed after an abort";
                ++completed;
            } else {
                ASSERT_EQ(o.result, http::kFailure) << "run " << run;
                EXPECT_EQ(o.error, kAborted) << "run " << run;
                abortSeen = true;
            }
        }
        aborter.join();
    }
    const auto requests = unit.StopAndCollect("http-request");
    EXPECT_GE(requests.size(), static_cast<std::size_t>(completed));
    EXPECT_LE(requests.size(), static_cast<std::size_t>(completed + kRuns));
}

} // namespace
