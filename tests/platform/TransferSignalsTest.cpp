// Signals that end the program: at once outside a transfer, held back during one and
// taking effect when it ends, and never lost in between.
#include "platform/TransferSignals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::TransferSignals;
using Effect = TransferSignals::Effect;

// What the program does with each: whether it wakes to end (Wait), whether a transfer may
// begin (BeginTransfer), which signal the transfer's end gives back, and the exit status.
TEST(TransferSignals, OutsideATransferASignalEndsTheProgramAtOnce) {
    TransferSignals gate;
    EXPECT_EQ(gate.ExitStatus(0), 0);
    EXPECT_FALSE(gate.Wait(1ms));
    EXPECT_EQ(gate.OnSignal(SIGTERM), Effect::EndNow);
    EXPECT_EQ(gate.ExitStatus(0), 128 + SIGTERM);
    EXPECT_EQ(gate.ExitStatus(1), 128 + SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(gate.Wait(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    pollfd wake{gate.Handle(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 1);
    // The first one decides; no transfer begins after it.
    EXPECT_EQ(gate.OnSignal(SIGHUP), Effect::Ignored);
    EXPECT_EQ(gate.ExitStatus(0), 128 + SIGTERM);
    EXPECT_FALSE(gate.BeginTransfer());
}

TEST(TransferSignals, DuringATransferTheFirstSignalIsHeldBackUntilItEnds) {
    TransferSignals gate;
    ASSERT_TRUE(gate.BeginTransfer());
    EXPECT_EQ(gate.OnSignal(SIGHUP), Effect::HeldBack);
    EXPECT_EQ(gate.OnSignal(SIGTERM), Effect::Ignored);
    EXPECT_FALSE(gate.Wait(1ms));
    pollfd wake{gate.Handle(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 0);
    EXPECT_EQ(gate.ExitStatus(0), 0);
    EXPECT_EQ(gate.EndTransfer(), SIGHUP);
    EXPECT_TRUE(gate.Wait(0ms));
    // The program ends with the transfer's outcome, not 128 + N.
    EXPECT_EQ(gate.ExitStatus(1), 1);
    EXPECT_EQ(gate.ExitStatus(0), 0);
    EXPECT_EQ(gate.OnSignal(SIGINT), Effect::Ignored);
    EXPECT_FALSE(gate.BeginTransfer());
}

TEST(TransferSignals, ATransferWithoutSignalsLeavesNothingBehind) {
    TransferSignals gate;
    ASSERT_TRUE(gate.BeginTransfer());
    EXPECT_EQ(gate.EndTransfer(), 0);
    EXPECT_FALSE(gate.Wait(0ms));
    EXPECT_EQ(gate.ExitStatus(0), 0);
    // After it, another transfer may begin, and a signal ends the program at once again.
    ASSERT_TRUE(gate.BeginTransfer());
    EXPECT_EQ(gate.EndTransfer(), 0);
    EXPECT_EQ(gate.OnSignal(SIGINT), Effect::EndNow);
    EXPECT_EQ(gate.ExitStatus(0), 128 + SIGINT);
}

TEST(TransferSignals, TheDeliberateEndComesDuringATransferToo) {
    TransferSignals gate;
    ASSERT_TRUE(gate.BeginTransfer());
    EXPECT_EQ(gate.OnSignal(SIGTERM), Effect::HeldBack);
    gate.EndNow(SIGINT);
    EXPECT_TRUE(gate.Wait(0ms));
    EXPECT_EQ(gate.ExitStatus(0), 128 + SIGINT);
    EXPECT_EQ(gate.EndTransfer(), SIGTERM);
    EXPECT_EQ(gate.ExitStatus(0), 128 + SIGINT);
}

// The listener hears each signal recorded, and one recorded before it came, so that a
// signal during start-up is not lost.
TEST(TransferSignals, TheListenerHearsEverySignalEvenOneBeforeIt) {
    std::vector<std::pair<int, Effect>> heard;
    const auto listen = [&heard](int signal, Effect effect) { heard.emplace_back(signal, effect); };
    {
        TransferSignals gate;
        gate.OnSignal(SIGHUP);
        gate.SetListener(listen);
        EXPECT_EQ(heard, (std::vector<std::pair<int, Effect>>{{SIGHUP, Effect::EndNow}}));
    }
    heard.clear();
    {
        TransferSignals gate;
        gate.SetListener(listen);
        ASSERT_TRUE(gate.BeginTransfer());
        gate.OnSignal(SIGTERM);
        gate.OnSignal(SIGINT); // ignored: nothing to hear
        gate.EndTransfer();
        EXPECT_EQ(heard, (std::vector<std::pair<int, Effect>>{{SIGTERM, Effect::HeldBack}}));
        gate.SetListener(nullptr);
        EXPECT_EQ(gate.OnSignal(SIGQUIT), Effect::Ignored);
    }
}

// A signal from another thread at any moment around a transfer is never lost: it either
// keeps the transfer from beginning, or is held back and given by its end, or ends the
// program at once after it.
TEST(TransferSignalsThreads, ASignalIsNeverLost) {
    for (int i = 0; i < 1000; ++i) {
        TransferSignals gate;
        std::atomic<bool> go{false};
        std::thread sender([&] {
            while (!go.load(std::memory_order_acquire)) {
            }
            for (int spin = i % 50; spin > 0; --spin) {
                std::this_thread::yield();
            }
            gate.OnSignal(SIGTERM);
        });
        go.store(true, std::memory_order_release);
        const bool begun = gate.BeginTransfer();
        std::this_thread::yield();
        const int held = begun ? gate.EndTransfer() : 0;
        sender.join();
        // Held back, the program ends with the transfer's outcome; otherwise with the
        // signal's status.
        ASSERT_TRUE(gate.Wait(0ms)) << "round " << i;
        ASSERT_EQ(gate.ExitStatus(7), held == SIGTERM ? 7 : 128 + SIGTERM) << "round " << i;
        ASSERT_FALSE(gate.BeginTransfer()) << "round " << i;
    }
}

} // namespace
