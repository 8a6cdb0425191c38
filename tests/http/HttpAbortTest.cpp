// The watchdog's abort: prompt, bounded, and safe for the caller's buffers and the client.
#include "http/CHttp.h"
#include "support/HttpTestSupport.h"
#include "support/SimulatedUnit.h"

#include <cerrno>
#include <future>
#include <memory>
#include <random>
#include <system_error>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

class HttpAbort : public WorkerTest {};

TEST_F(HttpAbort, RepeatedAbortsOfHangingExchanges) {
    SimulatedUnit unit({"--http-script", "*:hang=1000000"});
    ASSERT_TRUE(unit.Ready());
    std::mt19937 random(4); // NOLINT(bugprone-random-generator-seed): the same waits every run
    constexpr int kRuns = 300;
    for (int run = 0; run < kRuns; ++run) {
        http::HttpTiming timing = ScaledTiming();
        // From before the connection is made to well after the body is sent.
        timing.watchdog = std::chrono::milliseconds(random() % 25);
        timing.attempts = 1;
        timing.pause = 0ms;
        auto http = std::make_unique<CHttp>(timing);
        auto frame = Frame(0);
        const Outcome o = Send(*http, http::kModeSend, SimulatedUnit::Address(), "update",
                               frame.data(), frame.size());
        ASSERT_EQ(o.result, http::kNoCompletion) << "run " << run;
        ASSERT_EQ(o.status, 0U);
        // The caller's buffer and the client go at once; the aborted worker may still be
        // winding down.
        frame.fill(0);
        http.reset();
    }
    EXPECT_EQ(m_workers.Started(), kRuns);
}

TEST_F(HttpAbort, AClientIsReadyForTheNextRequestAfterAnAbort) {
    SimulatedUnit unit({"--http-script", "0:hang=1"});
    ASSERT_TRUE(unit.Ready());
    http::HttpTiming timing = ScaledTiming();
    timing.attempts = 1;
    CHttp http(timing);
    EXPECT_EQ(SendBlock0(http).result, http::kNoCompletion);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kDone);
    EXPECT_EQ(o.status, 200U);
    EXPECT_EQ(o.error, "");
}

TEST_F(HttpAbort, AWorkerThatDoesNotEndIsGivenUpAfterTheBoundAndNeverTouchesTheClient) {
    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    http::HttpHooks hooks;
    // Stuck where no abort reaches it.
    hooks.inWorker = [released] { released.wait(); };
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 200ms;
    timing.abortBound = 300ms;
    auto http = std::make_unique<CHttp>(timing, hooks);
    auto frame = std::make_unique<std::array<std::uint8_t, TransferBlock::kFrameSize>>(Frame(0));
    const Outcome o = Send(*http, http::kModeSend, SimulatedUnit::Address(), "update",
                           frame->data(), frame->size());
    EXPECT_EQ(o.result, http::kNoCompletion);
    EXPECT_EQ(o.status, 0U);
    EXPECT_EQ(o.error, "Request worker did not stop after an abort");
    EXPECT_GE(o.took, timing.watchdog + timing.abortBound);
    EXPECT_EQ(m_workers.Started(), 1) << "no attempt beside a worker that still runs";
    EXPECT_EQ(m_workers.Running(), 1);
    // Client and buffer are gone before the worker moves on: the sanitizers would see
    // any touch.
    http.reset();
    frame.reset();
    release.set_value();
    ASSERT_TRUE(m_workers.WaitIdle());
    EXPECT_TRUE(unit.StopAndCollect("http-request").empty()) << "an aborted worker sends nothing";
}

TEST_F(HttpAbort, AWorkerThatCannotStartFailsTheRequestWithoutWaiting) {
    http::HttpHooks hooks;
    hooks.startThread = [](const std::function<void()>&) -> std::thread {
        throw std::system_error(EAGAIN, std::generic_category(), "no threads left");
    };
    http::HttpTiming timing = ScaledTiming();
    timing.watchdog = 20s;
    CHttp http(timing, hooks);
    const Outcome o = SendBlock0(http);
    EXPECT_EQ(o.result, http::kFailure);
    EXPECT_EQ(o.status, 0U);
    EXPECT_EQ(o.error.rfind("Cannot start the request worker", 0), 0U) << o.error;
    EXPECT_LT(o.took, 5s);
    // Counted before its thread was asked for, and given back when none came.
    EXPECT_EQ(m_workers.Started(), 1);
    EXPECT_EQ(m_workers.Running(), 0);
}

} // namespace
