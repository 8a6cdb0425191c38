// A wait for a descriptor, bounded by a deadline: a signal that interrupts it neither ends
// it early nor lengthens it, and an event ends it at once.
#include "platform/PollUntil.h"

#include <array>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::Clock;

class PollUntil : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(m_pipe.data()), 0);
        // No SA_RESTART: every signal that comes interrupts poll with EINTR.
        struct sigaction quiet {};
        // The handler must exist though it does nothing: SIGUSR1's default action would kill the
        // test program, and an ignored signal would not interrupt poll.
        quiet.sa_handler = [](int) {};
        ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &m_before), 0);
    }
    void TearDown() override {
        ::sigaction(SIGUSR1, &m_before, nullptr);
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    std::array<int, 2> m_pipe{-1, -1};
    struct sigaction m_before {};
};

TEST_F(PollUntil, SignalsDuringTheWaitDoNotEndItBeforeTheDeadline) {
    // Taken here, since inside the lambda pthread_self would name the interrupter itself.
    const pthread_t waiter = ::pthread_self();
    std::thread interrupter([waiter] {
        // The signals come roughly 20, 40, 60, 80 and 100 ms in, well before the 300 ms are over.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(20ms);
            ::pthread_kill(waiter, SIGUSR1);
        }
    });
    pollfd fd{m_pipe[0], POLLIN, 0};
    const auto deadline = Clock::now() + 300ms;
    const int ready = platform::PollUntil(std::span(&fd, 1), deadline);
    // Read before the join, so that waiting for the other thread cannot make an early return look
    // late enough.
    const auto ended = Clock::now();
    interrupter.join();
    EXPECT_EQ(ready, 0);
    EXPECT_GE(ended, deadline);
}

TEST_F(PollUntil, AnEventEndsTheWaitAtOnce) {
    std::thread writer([this] {
        std::this_thread::sleep_for(20ms);
        const char byte = 'x';
        ASSERT_EQ(::write(m_pipe[1], &byte, 1), 1);
    });
    pollfd fd{m_pipe[0], POLLIN, 0};
    // So far beyond the write at 20 ms that a return before it can only come from the event.
    const auto deadline = Clock::now() + 60s;
    const int ready = platform::PollUntil(std::span(&fd, 1), deadline);
    writer.join();
    EXPECT_EQ(ready, 1);
    EXPECT_NE(fd.revents & POLLIN, 0);
    EXPECT_LT(Clock::now(), deadline);
}

TEST_F(PollUntil, APassedDeadlineLooksAtNothing) {
    const char byte = 'x';
    // The byte is there before the call, so a poll even with a zero timeout would return 1 and set
    // POLLIN.
    ASSERT_EQ(::write(m_pipe[1], &byte, 1), 1);
    pollfd fd{m_pipe[0], POLLIN, 0};
    EXPECT_EQ(platform::PollUntil(std::span(&fd, 1), Clock::now() - 1ms), 0);
    EXPECT_EQ(fd.revents, 0);
}

} // namespace
