#include "support/FailingCall.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::SimulatedUnit;
using zeltest::Subprocess;

// Copies of the program on one computer (one network namespace), each started in the
// environment a case gives it: the lock is the computer's, whatever the environment.
class Copies : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid() && m_elsewhere.isValid()); }

    std::unique_ptr<Subprocess> Start(const std::vector<std::string>& env) const {
        auto p =
            std::make_unique<Subprocess>(std::vector<std::string>{std::getenv("ZEL_APP")}, env);
        EXPECT_TRUE(p->Started());
        return p;
    }
    // As one user's session.
    std::unique_ptr<Subprocess> Start() const { return Start({RuntimeEnv()}); }
    std::string RuntimeEnv() const { return "XDG_RUNTIME_DIR=" + m_runtime.path().toStdString(); }
    // Elsewhere: a session, su, sudo, cron or SSH that has no runtime directory or another.
    std::vector<std::vector<std::string>> OtherEnvironments() const {
        const std::string other = m_elsewhere.path().toStdString();
        return {
            {RuntimeEnv()},
            {"XDG_RUNTIME_DIR", "TMPDIR=" + other},
            {"XDG_RUNTIME_DIR=" + other, "HOME=" + other, "XDG_STATE_HOME=" + other},
        };
    }

    // A copy that took the lock keeps running; one that did not ends at once, with status 0
    // and without a word. Only the toolkit, which starts before the lock is taken, may say
    // that it found no runtime directory, as it does for any program there.
    static bool Proceeds(Subprocess& p) { return !p.Wait(1500ms).has_value(); }
    static void ExpectEndedSilently(Subprocess& p) {
        const auto status = p.Wait(10s);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        while (p.ReadLine(100ms)) {
        }
        for (const std::string& line : p.Lines()) {
            EXPECT_TRUE(line.starts_with("QStandardPaths: XDG_RUNTIME_DIR not set")) << line;
        }
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_elsewhere;
};

// While the first copy updates the unit, second copies from anywhere end silently and send
// nothing: no probe, no block. The unit gets the first copy's 32 blocks, once and in order.
TEST_F(Copies, SecondCopiesFromAnywhereEndSilentlyAndSendNothing) {
    SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=200"});
    ASSERT_TRUE(unit.Ready());
    auto first = Start();
    ASSERT_TRUE(unit.Said("block=2 verdict=ok", 30s));
    // What the log holds so far: the first copy's search.
    const std::size_t probes = unit.Events("received", 0ms).size();
    std::vector<std::unique_ptr<Subprocess>> seconds;
    for (const auto& env : OtherEnvironments()) {
        seconds.push_back(Start(env));
    }
    for (auto& second : seconds) {
        ExpectEndedSilently(*second);
    }
    // The first copy's box stays up, unanswered here.
    ASSERT_TRUE(unit.Said("http-payload blocks=32", 30s));
    EXPECT_FALSE(first->Wait(0ms).has_value());
    EXPECT_EQ(zeltest::BlockOrder(unit.Events("http-request")), zeltest::EveryBlockOnceInOrder());
    EXPECT_EQ(unit.Events("received").size(), probes) << "a second copy searched";
}

TEST_F(Copies, OfCopiesStartedTogetherExactlyOneProceeds) {
    std::vector<std::unique_ptr<Subprocess>> copies;
    for (int round = 0; round < 2; ++round) {
        for (const auto& env : OtherEnvironments()) {
            copies.push_back(Start(env));
        }
    }
    // Every copy but the one holding the lock ends by itself, however slowly they start.
    const auto ended = [&] {
        std::size_t n = 0;
        for (auto& c : copies) {
            n += c->Wait(0ms).has_value() ? 1 : 0;
        }
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ended() < copies.size() - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(500ms);
    int running = 0;
    for (auto& c : copies) {
        if (!c->Wait(0ms).has_value()) {
            ++running;
            EXPECT_EQ(zeltest::UpdaterLockHolder(), c->Pid());
        } else {
            ExpectEndedSilently(*c);
        }
    }
    EXPECT_EQ(running, 1);
}

// SIGKILL leaves the program no say: the kernel frees the lock, and a new copy starts.
TEST_F(Copies, TheLockDiesWithAKilledCopy) {
    for (const auto& env : OtherEnvironments()) {
        auto first = Start();
        ASSERT_TRUE(Proceeds(*first));
        ASSERT_EQ(zeltest::UpdaterLockHolder(), first->Pid());
        first->Stop(SIGKILL);
        auto next = Start(env);
        EXPECT_TRUE(Proceeds(*next)) << env.front();
        EXPECT_EQ(zeltest::UpdaterLockHolder(), next->Pid()) << env.front();
    }
}

// Where the system refuses the lock (here: no Unix-domain socket for this program), the
// program starts all the same, without it, and says why in one line: nothing else would
// tell the user that a second copy could now run.
TEST_F(Copies, WhereTheSystemRefusesTheLockTheProgramGoesOnAndSaysWhy) {
    const struct {
        const char* language = nullptr;
        const char* said = nullptr;
    } cases[] = {
        {"LANGUAGE=en",
         "zel-updater: running without the single-instance lock, so another copy could run "
         "beside this one: cannot make a socket for it (the system does not allow it)"},
        {"LANGUAGE=ja", "zel-updater: 多重起動を防ぐロックを取れないまま実行します。別のアップ"
                        "データーが同時に動く可能性があります: ロック用のソケットを作れません"
                        "（システムに許可されていません）"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Subprocess> p;
        ASSERT_TRUE(zeltest::RunWhereCallFails({SYS_socket, EACCES, AF_UNIX}, [&] {
            p = Start({RuntimeEnv(), c.language});
        }));
        const auto line = p->WaitForLine(
            [](const std::string& l) { return l.starts_with("zel-updater: "); }, 10s);
        ASSERT_TRUE(line.has_value()) << c.language;
        EXPECT_EQ(*line, c.said);
        EXPECT_TRUE(Proceeds(*p)) << c.language;
        EXPECT_FALSE(zeltest::UpdaterLockHolder().has_value());
        p->Stop();
    }
}

} // namespace
