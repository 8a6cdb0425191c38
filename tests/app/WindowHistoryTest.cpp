// The window keeps the update history too: the real zel-updater against the simulated
// unit, cut by SIGKILL once and let run to its end once; with a FIFO for the history file,
// and with a disk that fills before the end.
#include "core/HistoryFile.h"
#include "support/Fixtures.h"
#include "support/SimulatedUnit.h"
#include "support/SmallDisk.h"
#include "support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Outcome = HistoryRecord::Outcome;
using zeltest::SimulatedUnit;
using zeltest::Subprocess;

class WindowHistory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid() && m_state.isValid()); }

    // With the state directory of the test, unless it names another.
    std::unique_ptr<Subprocess> StartWindow(std::string state = {}) {
        if (state.empty()) {
            state = m_state.path().toStdString();
        }
        auto window = std::make_unique<Subprocess>(
            std::vector<std::string>{std::getenv("ZEL_APP")},
            // English asked for: the notices read here are the English ones.
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + m_runtime.path().toStdString(),
                                     "XDG_STATE_HOME=" + state, "LANGUAGE=en"});
        EXPECT_TRUE(window->Started());
        return window;
    }
    HistoryFile History() const {
        return HistoryFile(m_state.filePath(QStringLiteral("zel-updater")).toStdString());
    }
    // How often a line of the window's output is `line`.
    static std::size_t Count(const Subprocess& window, const std::string& line) {
        return static_cast<std::size_t>(std::ranges::count(window.Lines(), line));
    }
    // Waits until the history holds `count` attempts, the last one ended.
    bool WaitForEnded(std::size_t count, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto attempts = History().Read().attempts;
            if (attempts.size() == count && attempts.back().outcome != Outcome::Unfinished) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_state;
};

// Cut mid-transfer, the window leaves the start of its record and nothing more; its next
// start says so on standard error, and an update that runs to its end leaves a whole
// record, written before its outcome is shown.
TEST_F(WindowHistory, ATransferLeavesItsRecordAndACutOneIsToldOfAtTheNextStart) {
    {
        SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=150"});
        ASSERT_TRUE(unit.Ready());
        auto window = StartWindow();
        ASSERT_TRUE(unit.Said("block=5 verdict=ok", 30s));
        const int status = window->Stop(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    HistoryFile::Contents read = History().Read();
    ASSERT_EQ(read.attempts.size(), 1U);
    const HistoryRecord cut = read.attempts[0];
    EXPECT_EQ(cut.frontEnd, QStringLiteral("window"));
    EXPECT_EQ(cut.address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(cut.unitType, 0x80);
    EXPECT_EQ(cut.versionBefore, QStringLiteral("Ver.1.20"));
    EXPECT_EQ(cut.imageVersion, QStringLiteral("Ver.1.30"));
    EXPECT_TRUE(cut.WasCut());

    SimulatedUnit unit({"--unit-version=0x0120"});
    ASSERT_TRUE(unit.Ready());
    auto window = StartWindow();
    const QRegularExpression notice(QRegularExpression::anchoredPattern(
        R"(zel-updater: the update of 10\.77\.0\.2 started at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"
        R"(did not finish: run the update again)"));
    const auto line = window->WaitForLine(
        [&](const std::string& l) { return notice.match(QString::fromStdString(l)).hasMatch(); },
        20s);
    ASSERT_TRUE(line.has_value()) << "no notice of the cut update";
    // The end is on disk before the outcome box, which no one answers here.
    ASSERT_TRUE(WaitForEnded(2, 60s));
    EXPECT_TRUE(unit.Said("http-payload blocks=32", 5s));
    window->Stop(SIGTERM);

    read = History().Read();
    EXPECT_TRUE(read.damaged.empty());
    ASSERT_EQ(read.attempts.size(), 2U);
    EXPECT_EQ(read.attempts[0].id, cut.id);
    EXPECT_TRUE(read.attempts[0].WasCut());
    const HistoryRecord& done = read.attempts[1];
    EXPECT_EQ(done.frontEnd, QStringLiteral("window"));
    EXPECT_EQ(done.address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(done.unitType, 0x80);
    EXPECT_EQ(done.versionBefore, QStringLiteral("Ver.1.20"));
    EXPECT_EQ(done.outcome, Outcome::Done);
    EXPECT_EQ(done.acceptedBlocks, 32U);
    EXPECT_EQ(done.status, 200U);
    EXPECT_TRUE(done.durationMs.has_value());
    EXPECT_LE(done.started, done.ended);
    EXPECT_EQ(done.verify, HistoryRecord::Verify::NotAsked);
    // Settled: the next start says nothing of it.
    EXPECT_TRUE(read.UnfinishedAttempts().empty());
    // Exactly one notice in the second run.
    std::size_t notices = 0;
    for (const std::string& l : window->Lines()) {
        notices += l.find("did not finish") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(notices, 1U);
}

// A FIFO where the history file should be holds the window up neither at its start nor at
// the first block: it says once that it cannot keep the history, and the update goes on.
TEST_F(WindowHistory, AFifoForTheHistoryHoldsNothingUp) {
    const std::string path = History().Path();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(History().Directory())));
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SimulatedUnit unit({"--unit-version=0x0120"});
    ASSERT_TRUE(unit.Ready());
    auto window = StartWindow();
    ASSERT_TRUE(unit.Said("http-payload blocks=32", 30s));
    EXPECT_EQ(unit.Events("http-payload").back()["sha256"], zeltest::EmbeddedPayloadSha256());
    const std::string notice = "zel-updater: cannot keep the update history (" + path +
                               ": not a regular file); the update goes on";
    EXPECT_TRUE(window->WaitForLine([&](const std::string& l) { return l == notice; }, 10s))
        << "no word of the history";
    window->Stop(SIGTERM);
    EXPECT_EQ(Count(*window, notice), 1U);
}

// The disk fills while the window sends the blocks, and the end line is left half-written:
// the window says so at the end, and its next start tells of an update that may not have
// finished, not of one that was cut.
TEST_F(WindowHistory, ADiskThatFillsBeforeTheEndIsToldOfAtTheEndAndAtTheNextStart) {
    zeltest::SmallDisk disk;
    ASSERT_EQ(disk.Error(), "");
    const std::string path = disk.Path() + "/zel-updater/history.jsonl";
    const std::string notKept = "zel-updater: the end of this update could not be recorded (" +
                                path +
                                ": No space left on device): the history may tell of it as an "
                                "update that did not finish";
    {
        SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=100"});
        ASSERT_TRUE(unit.Ready());
        auto window = StartWindow(disk.Path());
        ASSERT_TRUE(unit.Said("block=5 verdict=ok", 30s));
        ASSERT_TRUE(disk.FillLeaving(path, 60)) << disk.Error();
        ASSERT_TRUE(unit.Said("http-payload blocks=32", 30s));
        EXPECT_TRUE(window->WaitForLine([&](const std::string& l) { return l == notKept; }, 10s))
            << "no word of the end that was not recorded";
        window->Stop(SIGTERM);
        EXPECT_EQ(Count(*window, notKept), 1U);
    }
    disk.Free();

    SimulatedUnit unit({"--unit-version=0x0120"});
    ASSERT_TRUE(unit.Ready());
    auto window = StartWindow(disk.Path());
    const QRegularExpression notice(QRegularExpression::anchoredPattern(
        R"(zel-updater: the update of 10\.77\.0\.2 started at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"
        R"(may not have finished \(its end could not be recorded\): if the unit does not run )"
        R"(Ver\.1\.30, run the update again)"));
    EXPECT_TRUE(window->WaitForLine(
        [&](const std::string& l) { return notice.match(QString::fromStdString(l)).hasMatch(); },
        20s))
        << "no notice of the update that may not have finished";
    ASSERT_TRUE(unit.Said("http-payload blocks=32", 30s));
    window->Stop(SIGTERM);
    for (const std::string& l : window->Lines()) {
        EXPECT_EQ(l.find("did not finish: run"), std::string::npos) << l;
    }
}

// Half an answer to block 7 (its status line alone, or a garbled one): the window's
// record says that the update failed at block 7, and why.
TEST_F(WindowHistory, HalfAnAnswerIsRecordedAsAFailureAtItsBlock) {
    const char* faults[] = {"cut-head", "garbled"};
    for (std::size_t i = 0; i < std::size(faults); ++i) {
        SimulatedUnit unit({"--unit-version=0x0120", std::string("--http-script=7:") + faults[i]});
        ASSERT_TRUE(unit.Ready());
        auto window = StartWindow();
        // The end is on disk before the failure box, which no one answers here.
        ASSERT_TRUE(WaitForEnded(i + 1, 60s)) << faults[i];
        window->Stop(SIGTERM);
        EXPECT_EQ(unit.StopAndCollect("http-request").size(), 8U) << faults[i];
        const HistoryRecord failed = History().Read().attempts.back();
        EXPECT_EQ(failed.frontEnd, QStringLiteral("window"));
        EXPECT_EQ(failed.outcome, Outcome::Failed) << faults[i];
        EXPECT_EQ(failed.acceptedBlocks, 7U) << faults[i];
        EXPECT_EQ(failed.status, 0U) << faults[i];
        EXPECT_EQ(failed.errorText,
                  QStringLiteral("the unit's answer ended before its head was complete"))
            << faults[i];
    }
}

} // namespace
