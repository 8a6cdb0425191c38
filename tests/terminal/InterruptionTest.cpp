// What Ctrl+C does: at once outside a transfer; during one, a warning first and an abort
// only for a second Ctrl+C within three seconds.
#include "terminal/Interruption.h"

#include <atomic>
#include <memory>
#include <poll.h>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = Interruption::Clock;

// An interruption on a clock the test moves, counting warnings and aborts.
class CtrlC : public ::testing::Test {
protected:
    CtrlC() : m_ctrlC([this] { ++m_nWarnings; }, [this] { return m_now; }) {}

    void BeginTransfer() {
        m_ctrlC.BeginTransfer([this] { ++m_nAborts; });
    }
    bool HandleReadable() const {
        pollfd fd{m_ctrlC.Handle(), POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }

    Clock::time_point m_now{1000s};
    int m_nWarnings = 0;
    int m_nAborts = 0;
    Interruption m_ctrlC;
};

TEST_F(CtrlC, OutsideATransferTheRunEndsAtOnce) {
    EXPECT_FALSE(m_ctrlC.Requested());
    EXPECT_FALSE(HandleReadable());
    m_ctrlC.OnInterrupt();
    EXPECT_TRUE(m_ctrlC.Requested());
    EXPECT_TRUE(HandleReadable());
    const auto start = Clock::now();
    EXPECT_TRUE(m_ctrlC.Wait(10s));
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(m_nWarnings, 0);
    EXPECT_EQ(m_nAborts, 0);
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
        Interruption ctrlC([this] { ++m_nWarnings; }, [this] { return m_now; });
        m_nWarnings = 0;
        m_nAborts = 0;
        ctrlC.BeginTransfer([this] { ++m_nAborts; });
        ctrlC.OnInterrupt();
        EXPECT_EQ(m_nWarnings, 1);
        EXPECT_EQ(m_nAborts, 0);
        EXPECT_FALSE(ctrlC.Requested());
        EXPECT_FALSE(ctrlC.Wait(1ms));
        m_now += c.gap;
        ctrlC.OnInterrupt();
        EXPECT_EQ(m_nAborts, c.aborts ? 1 : 0);
        EXPECT_EQ(ctrlC.Requested(), c.aborts);
        // One that came too late warns afresh, and the next within 3 s of it aborts.
        EXPECT_EQ(m_nWarnings, c.aborts ? 1 : 2);
        if (!c.aborts) {
            m_now += 1s;
            ctrlC.OnInterrupt();
            EXPECT_EQ(m_nAborts, 1);
            EXPECT_TRUE(ctrlC.Requested());
        }
        ctrlC.EndTransfer();
    }
}

TEST_F(CtrlC, AWarningDoesNotCarryIntoTheNextTransferNorPastItsEnd) {
    BeginTransfer();
    m_ctrlC.OnInterrupt();
    m_ctrlC.EndTransfer();
    BeginTransfer();
    m_ctrlC.OnInterrupt(); // the first of this transfer
    EXPECT_EQ(m_nWarnings, 2);
    EXPECT_FALSE(m_ctrlC.Requested());
    m_ctrlC.EndTransfer();
    m_ctrlC.OnInterrupt(); // after the transfer: at once, and nothing to abort
    EXPECT_TRUE(m_ctrlC.Requested());
    EXPECT_EQ(m_nAborts, 0);
}

TEST_F(CtrlC, AWaitLastsItsTimeWithoutAnInterrupt) {
    const auto start = Clock::now();
    EXPECT_FALSE(m_ctrlC.Wait(30ms));
    EXPECT_GE(Clock::now() - start, 30ms);
}

// Interrupts from another thread while transfers begin and end: an abort never reaches a
// client after its transfer has ended (the sanitizers see any that does).
TEST(CtrlCThreads, AnAbortNeverOutlivesItsTransfer) {
    Interruption ctrlC([] {});
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done.load(std::memory_order_acquire)) {
            ctrlC.OnInterrupt();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto client = std::make_unique<std::atomic<int>>(0);
        ctrlC.BeginTransfer([&client] { client->fetch_add(1); });
        std::this_thread::yield();
        ctrlC.EndTransfer();
        const int aborts = client->load();
        std::this_thread::yield();
        ASSERT_EQ(client->load(), aborts) << "an abort came after the transfer had ended";
        client.reset();
    }
    done.store(true, std::memory_order_release);
    interrupter.join();
    EXPECT_TRUE(ctrlC.Requested());
}

} // namespace
