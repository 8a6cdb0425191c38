#include "support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Subprocess;

// Copies of the program sharing one private runtime directory, as one user's session.
class Copies : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }

    std::unique_ptr<Subprocess> Start() {
        auto p = std::make_unique<Subprocess>(
            std::vector<std::string>{std::getenv("ZEL_APP")},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + m_runtime.path().toStdString()});
        EXPECT_TRUE(p->Started());
        return p;
    }

    // A copy that took the lock keeps running; one that did not ends at once, with status 0
    // and without a word.
    static bool Proceeds(Subprocess& p) { return !p.Wait(1500ms).has_value(); }
    static void ExpectEndedSilently(Subprocess& p) {
        const auto status = p.Wait(5s);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        while (p.ReadLine(100ms)) {
        }
        EXPECT_TRUE(p.Lines().empty()) << p.Lines().front();
    }

    QTemporaryDir m_runtime;
};

TEST_F(Copies, SecondCopyEndsSilentlyAndTheFirstGoesOn) {
    auto first = Start();
    ASSERT_TRUE(Proceeds(*first));
    auto second = Start();
    ExpectEndedSilently(*second);
    EXPECT_FALSE(first->Wait(200ms).has_value());
}

TEST_F(Copies, OfCopiesStartedTogetherExactlyOneProceeds) {
    constexpr int kCopies = 4;
    std::vector<std::unique_ptr<Subprocess>> copies;
    copies.reserve(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(Start());
    }
    // Every copy but the one holding the lock ends by itself, however slowly they start.
    const auto ended = [&] {
        int n = 0;
        for (auto& c : copies) {
            n += c->Wait(0ms).has_value() ? 1 : 0;
        }
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ended() < kCopies - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(500ms);
    int running = 0;
    for (auto& c : copies) {
        if (!c->Wait(0ms).has_value()) {
            ++running;
        } else {
            ExpectEndedSilently(*c);
        }
    }
    EXPECT_EQ(running, 1);
}

TEST_F(Copies, TheLockDiesWithACrashedCopy) {
    auto first = Start();
    ASSERT_TRUE(Proceeds(*first));
    first->Stop(SIGKILL);
    auto next = Start();
    EXPECT_TRUE(Proceeds(*next));
}

} // namespace
