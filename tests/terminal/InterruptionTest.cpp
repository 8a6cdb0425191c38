// What Ctrl+C does: at once outside a transfer; during one, a warning first and an abort
// only for a second Ctrl+C within three seconds. What other signals do: at once outside a
// transfer, once it has ended during one.
#include "terminal/Interruption.h"

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = Interruption::Clock;

// An interruption on a clock the test moves, counting warnings and aborts.
class CtrlC : public ::testing::Test {
protected:
    CtrlC() : m_ctrlC([this] { ++m_warnings; }, [this] { return m_now; }) {}

    void BeginTransfer() {
        ASSERT_TRUE(m_ctrlC.BeginTransfer([this] { ++m_aborts; }));
    }
    bool HandleReadable() const {
        pollfd fd{m_ctrlC.Handle(), POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }

    Clock::time_point m_now{1000s};
    int m_warnings = 0;
    int m_aborts = 0;
    Interruption m_ctrlC;
};

TEST_F(CtrlC, OutsideATransferTheRunEndsAtOnce) {
    EXPECT_FALSE(m_ctrlC.Requested());
    EXPECT_FALSE(HandleReadable());
    m_ctrlC.OnSignal(SIGINT);
    EXPECT_TRUE(m_ctrlC.Requested());
    EXPECT_TRUE(HandleReadable());
    const auto start = Clock::now();
    EXPECT_TRUE(m_ctrlC.Wait(10s));
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(m_warnings, 0);
    EXPECT_EQ(m_aborts, 0);
}

TEST_F(CtrlC, DuringATransferOnlyASecondOneWithinThreeSecondsAborts) {
    const struct {
        const char* why;
        std::chrono::milliseconds gap;
        bool aborts;
    } cases[] = {
        {"at once", 0ms, true},
        {"just within", 3000ms, true},
        {"too late", 3001ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Interruption ctrlC([this] { ++m_warnings; }, [this] { return m_now; });
        m_warnings = 0;
        m_aborts = 0;
        ASSERT_TRUE(ctrlC.BeginTransfer([this] { ++m_aborts; }));
        ctrlC.OnSignal(SIGINT);
        EXPECT_EQ(m_warnings, 1);
        EXPECT_EQ(m_aborts, 0);
        EXPECT_FALSE(ctrlC.Requested());
        EXPECT_FALSE(ctrlC.Wait(1ms));
        m_now += c.gap;
        ctrlC.OnSignal(SIGINT);
        EXPECT_EQ(m_aborts, c.aborts ? 1 : 0);
        EXPECT_EQ(ctrlC.Requested(), c.aborts);
        // One that came too late warns afresh, and the next within 3 s of it aborts.
        EXPECT_EQ(m_warnings, c.aborts ? 1 : 2);
        if (!c.aborts) {
            m_now += 1s;
            ctrlC.OnSignal(SIGINT);
            EXPECT_EQ(m_aborts, 1);
            EXPECT_TRUE(ctrlC.Requested());
        }
        ctrlC.EndTransfer();
    }
}

TEST_F(CtrlC, AWarningDoesNotCarryIntoTheNextTransferNorPastItsEnd) {
    BeginTransfer();
    m_ctrlC.OnSignal(SIGINT);
    m_ctrlC.EndTransfer();
    BeginTransfer();
    m_ctrlC.OnSignal(SIGINT); // the first of this transfer
    EXPECT_EQ(m_warnings, 2);
    EXPECT_FALSE(m_ctrlC.Requested());
    m_ctrlC.EndTransfer();
    m_ctrlC.OnSignal(SIGINT); // after the transfer: at once, and nothing to abort
    EXPECT_TRUE(m_ctrlC.Requested());
    EXPECT_EQ(m_aborts, 0);
}

TEST_F(CtrlC, AWaitLastsItsTimeWithoutAnInterrupt) {
    const auto start = Clock::now();
    EXPECT_FALSE(m_ctrlC.Wait(30ms));
    EXPECT_GE(Clock::now() - start, 30ms);
}

// Ctrl+C between the end of the search and the first block is not lost: the transfer does
// not begin, and the run ends with status 130.
TEST_F(CtrlC, OneJustBeforeTheTransferKeepsItFromBeginning) {
    m_ctrlC.OnSignal(SIGINT);
    EXPECT_FALSE(m_ctrlC.BeginTransfer([this] { ++m_aborts; }));
    EXPECT_TRUE(m_ctrlC.Requested());
    EXPECT_EQ(m_ctrlC.ExitStatus(), 130);
    // Nothing was begun, so nothing is there to abort or to warn about.
    m_ctrlC.OnSignal(SIGINT);
    EXPECT_EQ(m_aborts, 0);
    EXPECT_EQ(m_warnings, 0);
    EXPECT_FALSE(m_ctrlC.Aborted());
}

// Interrupts from another thread while transfers end: an abort never reaches a client
// after its transfer has ended (the sanitizers see any that does). Once a run is to end no
// transfer begins, so each round is a run of its own, handed to the other thread once its
// transfer has begun.
TEST(CtrlCThreads, AnAbortNeverOutlivesItsTransfer) {
    std::mutex mutex;
    std::shared_ptr<Interruption> current;
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done.load(std::memory_order_acquire)) {
            std::shared_ptr<Interruption> run;
            {
                const std::lock_guard lock(mutex);
                run = current;
            }
            if (run) {
                run->OnSignal(SIGINT);
            }
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto ctrlC = std::make_shared<Interruption>([] {});
        auto client = std::make_unique<std::atomic<int>>(0);
        ASSERT_TRUE(ctrlC->BeginTransfer([&client] { client->fetch_add(1); }));
        {
            const std::lock_guard lock(mutex);
            current = ctrlC;
        }
        std::this_thread::yield();
        ctrlC->EndTransfer();
        const int aborts = client->load();
        std::this_thread::yield();
        ASSERT_EQ(client->load(), aborts) << "an abort came after the transfer had ended";
        EXPECT_EQ(ctrlC->Aborted(), aborts > 0);
        client.reset();
    }
    // After its transfer, a Ctrl+C ends the last run at once.
    EXPECT_TRUE(current->Wait(10s));
    done.store(true, std::memory_order_release);
    interrupter.join();
}

// ---- other signals ------------------------------------------------------------------------

// SIGHUP, SIGTERM, SIGQUIT and SIGPIPE end a run at once outside a transfer, with 128 + N.
TEST_F(CtrlC, OtherSignalsOutsideATransferEndTheRunAtOnce) {
    for (const int signal : {SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(signal);
        Interruption run([] {});
        run.OnSignal(signal);
        EXPECT_TRUE(run.Requested());
        EXPECT_EQ(run.Signal(), signal);
        EXPECT_EQ(run.ExitStatus(), 128 + signal);
        EXPECT_TRUE(run.Wait(0ms));
        EXPECT_FALSE(run.BeginTransfer([] {}));
    }
}

// During a transfer they are held back: the run goes on, is told once, and is to end only
// when the transfer has ended, with the first of them.
TEST_F(CtrlC, OtherSignalsDuringATransferAreHeldBackUntilItEnds) {
    std::vector<int> told;
    Interruption run([this] { ++m_warnings; }, [this] { return m_now; },
                     [&told](int signal) { told.push_back(signal); });
    int aborts = 0;
    ASSERT_TRUE(run.BeginTransfer([&aborts] { ++aborts; }));
    run.OnSignal(SIGHUP);
    run.OnSignal(SIGTERM);
    run.OnSignal(SIGPIPE);
    EXPECT_EQ(told, std::vector<int>{SIGHUP});
    EXPECT_FALSE(run.Requested());
    EXPECT_FALSE(run.Wait(1ms));
    EXPECT_EQ(aborts, 0);
    // The deliberate abort still works meanwhile; here the user lets it be.
    run.OnSignal(SIGINT);
    EXPECT_EQ(m_warnings, 1);
    EXPECT_EQ(aborts, 0);
    run.EndTransfer();
    EXPECT_TRUE(run.Requested());
    EXPECT_TRUE(run.Wait(0ms));
    EXPECT_EQ(run.Signal(), SIGHUP);
    EXPECT_FALSE(run.Aborted());
    EXPECT_FALSE(run.BeginTransfer([] {}));
}

// A second Ctrl+C aborts even with another signal held back, and the abort decides the
// status.
TEST_F(CtrlC, TheDeliberateAbortWinsOverAHeldBackSignal) {
    ASSERT_TRUE(m_ctrlC.BeginTransfer([this] { ++m_aborts; }));
    m_ctrlC.OnSignal(SIGTERM);
    m_ctrlC.OnSignal(SIGINT);
    m_ctrlC.OnSignal(SIGINT);
    EXPECT_EQ(m_aborts, 1);
    EXPECT_TRUE(m_ctrlC.Requested());
    m_ctrlC.EndTransfer();
    EXPECT_TRUE(m_ctrlC.Aborted());
    EXPECT_EQ(m_ctrlC.ExitStatus(), 130);
}

} // namespace
