// The window, the real zel-updater on the offscreen platform, against what ends a desktop
// program (a logout, a closed terminal, kill) and with its lock against sleep and
// shutdown, updating the simulated unit on host A.
#include "support/FakeLogind.h"
#include "support/Fixtures.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::FakeLogind;
using zeltest::SimulatedUnit;
using zeltest::Subprocess;
using Clock = std::chrono::steady_clock;

// About 150 ms per answer: a transfer takes about 5 s, time enough to disturb it.
// On an older version, so the window asks nothing first.
const std::vector<std::string> kSlowUnit = {zeltest::kOlderUnit, "--http-script", "*:delay=150"};

class Window : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }

    std::unique_ptr<Subprocess> Start(std::vector<std::string> env = {}) {
        env.push_back("XDG_RUNTIME_DIR=" + m_runtime.path().toStdString());
        auto p =
            std::make_unique<Subprocess>(std::vector<std::string>{std::getenv("ZEL_APP")}, env);
        EXPECT_TRUE(p->Started());
        return p;
    }
    // The exit status of a program that ended by itself within `limit`: -1 for one that
    // still runs, kKilled + N for one that signal N killed. Its output is all read then.
    static constexpr int kKilled = 1000;
    static int EndedWithin(Subprocess& p, std::chrono::milliseconds limit) {
        const auto status = p.Wait(limit);
        while (p.ReadLine(100ms)) {
        }
        // A sanitizer's report fails the test whatever the status.
        EXPECT_EQ(Output(p).find("Sanitizer"), std::string::npos) << Output(p);
        if (!status) {
            return -1;
        }
        return WIFEXITED(*status) ? WEXITSTATUS(*status) : kKilled + WTERMSIG(*status);
    }
    static std::string Output(const Subprocess& p) {
        std::string all;
        for (const std::string& line : p.Lines()) {
            all += line + '\n';
        }
        return all;
    }
    static bool HasLine(const Subprocess& p, const std::string& line) {
        return std::ranges::find(p.Lines(), line) != p.Lines().end();
    }

    QTemporaryDir m_runtime;
};

std::string ReceivedPayload(SimulatedUnit& unit) {
    const auto payloads = unit.Events("http-payload");
    return payloads.empty() ? std::string() : payloads.back()["sha256"];
}

// ---- during the transfer ----------------------------------------------------------------

struct HeldBack {
    const char* name;
    int signal;
    std::vector<std::string> unit; // beyond the slow unit's own
    int status;
    std::size_t requests;
    bool whole;
    // The run's language, and the lines on standard error in it: the outcome (instead of
    // the box), the signal held back (%1 its name) and the start of the note that no lock
    // against sleep could be had.
    std::vector<std::string> language;
    const char* outcome;
    const char* held;
    const char* noSleepLock;

    friend void PrintTo(const HeldBack& c, std::ostream* os) { *os << c.name; }
};

const std::vector<std::string> kEnglish = {"LC_ALL=C.UTF-8", "LANGUAGE=en"};
const std::vector<std::string> kJapanese = {"LC_ALL=C.UTF-8", "LANGUAGE=ja"};
const std::vector<std::string> kAscii = {"LC_ALL=C", "LANGUAGE=ja"};
// %1: the signal's name.
const char* const kHeldEnglish =
    "zel-updater: %1 came during the transfer, which went on to its end";
const char* const kHeldJapanese =
    "zel-updater: 転送中に %1 を受け取りましたが、転送は最後まで続けました。";
const char* const kNoSleepLockEnglish =
    "zel-updater: sleep and shutdown are not held off during the update: no system bus";
// The reason in the sentence's language too.
const char* const kNoSleepLockJapanese =
    "zel-updater: "
    "アップデート中のスリープとシャットダウンを止められません（システムバスがありません（";

class DuringTheTransfer : public Window, public ::testing::WithParamInterface<HeldBack> {};

// A signal at block 5 does not cut the transfer: the unit gets every block it would have
// got undisturbed. Then the program ends by itself, without the box that nobody may be
// there to close (offscreen, a box left open would keep it running), the outcome on
// standard error and in its exit status.
TEST_P(DuringTheTransfer, TheTransferRunsToItsEndAndTheWindowEndsWithoutItsBox) {
    const HeldBack& c = GetParam();
    std::vector<std::string> options = kSlowUnit;
    options.insert(options.end(), c.unit.begin(), c.unit.end());
    SimulatedUnit unit(options);
    ASSERT_TRUE(unit.Ready());
    auto window = Start(c.language);
    ASSERT_TRUE(unit.Said("block=5 verdict=ok", 20s));
    ::kill(window->Pid(), c.signal);
    EXPECT_EQ(EndedWithin(*window, 30s), c.status) << Output(*window);
    EXPECT_EQ(unit.Events("http-request").size(), c.requests);
    EXPECT_EQ(ReceivedPayload(unit), c.whole ? zeltest::EmbeddedPayloadSha256() : std::string());
    const std::string held = QString::fromUtf8(c.held)
                                 .arg(QStringLiteral("SIG") + ::sigabbrev_np(c.signal))
                                 .toStdString();
    EXPECT_TRUE(HasLine(*window, held)) << Output(*window);
    EXPECT_TRUE(HasLine(*window, c.outcome)) << Output(*window);
    // No system bus here: one line says the update went on without the lock.
    EXPECT_EQ(std::ranges::count_if(
                  window->Lines(),
                  [&c](const std::string& line) { return line.starts_with(c.noSleepLock); }),
              1)
        << Output(*window);
}

INSTANTIATE_TEST_SUITE_P(
    Block5, DuringTheTransfer,
    ::testing::Values(HeldBack{"Terminate",
                               SIGTERM,
                               {},
                               0,
                               32,
                               true,
                               kEnglish,
                               "zel-updater: The update is complete.",
                               kHeldEnglish,
                               kNoSleepLockEnglish},
                      HeldBack{"Interrupt",
                               SIGINT,
                               {},
                               0,
                               32,
                               true,
                               kJapanese,
                               "zel-updater: アップデートを完了しました。",
                               kHeldJapanese,
                               kNoSleepLockJapanese},
                      // The outcome's status, whatever it is: the unit refuses block 20. A terminal
                      // that shows ASCII alone gets English, though the window speaks Japanese.
                      HeldBack{"HangupThenRefusal",
                               SIGHUP,
                               {"--http-script", "20:status=500"},
                               1,
                               21,
                               false,
                               kAscii,
                               "zel-updater: The update failed.  Status = 500",
                               kHeldEnglish,
                               kNoSleepLockEnglish}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- outside the transfer ---------------------------------------------------------------

class DuringTheSearch : public Window, public ::testing::WithParamInterface<int> {};

// The search dialog's loop ends, and with it the program, at once and by itself (its lock
// given back, its workers waited for): 128 + the signal's number, and no block goes out,
// though the unit answers right after.
TEST_P(DuringTheSearch, ASignalEndsTheProgramAtOnce) {
    const int signal = GetParam();
    SimulatedUnit unit({zeltest::kOlderUnit, "--answer-after-ms=1500"});
    ASSERT_TRUE(unit.Ready());
    auto window = Start();
    ASSERT_TRUE(unit.Said("reason=not-yet", 20s));
    const auto sent = Clock::now();
    ::kill(window->Pid(), signal);
    EXPECT_EQ(EndedWithin(*window, 5s), 128 + signal) << Output(*window);
    EXPECT_LT(Clock::now() - sent, 1500ms);
    // Past the time the unit starts to answer.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(unit.Events("http-request").empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, DuringTheSearch, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return std::to_string(info.param); });

// ---- the lock against sleep and shutdown ------------------------------------------------

// logind's lock is taken before the first block and let go after the last answer, while
// the outcome box is still up. A signal then, outside the transfer, ends the program at
// once, box and all.
TEST_F(Window, SleepAndShutdownAreHeldOffExactlyWhileBlocksAreSent) {
    FakeLogind logind;
    ASSERT_TRUE(logind.Ready());
    SimulatedUnit unit(kSlowUnit);
    ASSERT_TRUE(unit.Ready());
    // English asked for: the note looked for is the English one.
    auto window = Start({logind.BusEnv(), "LANGUAGE=en"});

    ASSERT_TRUE(unit.Said("block=5 verdict=ok", 20s));
    ASSERT_TRUE(logind.HoldsOneLockFor("10.77.0.2")) << "one call, before block 5";

    ASSERT_TRUE(
        unit.Said("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256(), 20s));
    EXPECT_TRUE(logind.Said("released id=1", 5s));
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(window->Wait(0ms).has_value()) << "the box is up: the program runs";
    ::kill(window->Pid(), SIGTERM);
    EXPECT_EQ(EndedWithin(*window, 2s), 128 + SIGTERM) << Output(*window);
    EXPECT_EQ(logind.Lines().size(), 3U);
    EXPECT_EQ(Output(*window).find("not held off"), std::string::npos) << Output(*window);
}

} // namespace
