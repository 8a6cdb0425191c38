// The end of the program while a request worker still runs: one given up after an abort
// outlives the request, and may outlive the program's own objects.
#include "app/CZELUpdaterApp.h"
#include "http/CHttp.h"
#include "support/Fixtures.h"
#include "support/HttpTestSupport.h"

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

// Where a worker is held: in its work, where no abort reaches it, or before its thread
// has run any of the worker (a thread not yet scheduled).
enum class Held { InItsWork, BeforeItRuns };

// A request whose worker is held until the test lets it go. The worker's thread says when
// it is over, everything of the worker's own included.
class StuckWorker {
public:
    explicit StuckWorker(Held held) {
        if (held == Held::InItsWork) {
            m_hooks.inWorker = [released = m_released] { released.wait(); };
        }
        m_hooks.startThread = [held, released = m_released,
                               ended = m_ended](std::function<void()> work) {
            return std::thread([work = std::move(work), held, released, ended] {
                if (held == Held::BeforeItRuns) {
                    released.wait();
                }
                work();
                ended->set_value();
            });
        };
    }
    // Runs the request to its end: given up after one attempt.
    Outcome Request() {
        http::HttpTiming timing = ScaledTiming();
        timing.watchdog = 100ms;
        timing.abortBound = 100ms;
        timing.attempts = 1;
        CHttp http(timing, m_hooks);
        return SendBlock0(http);
    }
    void Release() { m_release.set_value(); }
    bool Ended(std::chrono::milliseconds wait) {
        return m_ended->get_future().wait_for(wait) == std::future_status::ready;
    }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::shared_ptr<std::promise<void>> m_ended = std::make_shared<std::promise<void>>();
    http::HttpHooks m_hooks;
};

// The program up with its window open (no unit found), libcurl initialised by it.
class WorkerExit : public WithPrivateRuntimeDir {
protected:
    void SetUp() override {
        WithPrivateRuntimeDir::SetUp();
        m_app->SetSearchStep([] { return 0U; });
        m_app->SetNetworkCleanup([this] { m_countAtCleanup.push_back(m_app->WorkerCount()); });
        ASSERT_TRUE(m_app->InitInstance());
    }
    std::chrono::milliseconds TimedExit() {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_app->ExitInstance(), 0);
        return Since(start);
    }

    std::unique_ptr<CZELUpdaterApp> m_app = std::make_unique<CZELUpdaterApp>(QStringList{});
    std::vector<int> m_countAtCleanup; // the worker count at each clean-up of libcurl
};

TEST_F(WorkerExit, WithNoWorkerTheProgramEndsAtOnce) {
    EXPECT_LT(TimedExit(), 500ms);
    EXPECT_EQ(m_countAtCleanup, std::vector<int>{0});
}

class HeldWorkerExit : public WorkerExit, public ::testing::WithParamInterface<Held> {};

TEST_P(HeldWorkerExit, TheProgramWaitsForAWorkerThatEndsInTime) {
    StuckWorker worker(GetParam());
    EXPECT_EQ(worker.Request().result, http::kNoCompletion);
    EXPECT_EQ(m_app->WorkerCount(), 1);
    std::thread later([&worker] {
        std::this_thread::sleep_for(300ms);
        worker.Release();
    });
    const auto took = TimedExit();
    later.join();
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, NetworkWorkers::kWorkerExitWait);
    EXPECT_EQ(m_countAtCleanup, std::vector<int>{0}) << "libcurl goes after the worker";
    EXPECT_TRUE(worker.Ended(5s));
}

TEST_P(HeldWorkerExit, AWorkerThatOutlivesTheProgramTouchesNothingOfIt) {
    StuckWorker worker(GetParam());
    EXPECT_EQ(worker.Request().result, http::kNoCompletion);
    EXPECT_EQ(m_app->WorkerCount(), 1);
    const auto took = TimedExit();
    EXPECT_GE(took, NetworkWorkers::kWorkerExitWait - 50ms);
    EXPECT_LT(took, NetworkWorkers::kWorkerExitWait + 1s);
    EXPECT_TRUE(m_countAtCleanup.empty()) << "libcurl stays for the worker";
    // The program's objects go; then the worker ends, its clean-up in libcurl included.
    // The sanitizers would see any touch of what has gone.
    m_app.reset();
    worker.Release();
    EXPECT_TRUE(worker.Ended(5s));
}

// A worker not yet running when the request gave it up is counted all the same: the
// program's end waits for it and leaves libcurl to it, as for one that runs.
INSTANTIATE_TEST_SUITE_P(Worker, HeldWorkerExit,
                         ::testing::Values(Held::InItsWork, Held::BeforeItRuns),
                         [](const auto& info) {
                             return info.param == Held::InItsWork ? "InItsWork" : "BeforeItRuns";
                         });

} // namespace
