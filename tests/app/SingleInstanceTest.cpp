#include "support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

// Without a safe place for the lock the program starts all the same, without it, and says
// so in one line that names the directory: nothing else would tell the user that a second
// copy could now run.
TEST_F(Copies, ALockThatCannotBeTakenSafelyIsNamedAndTheProgramGoesOn) {
    const std::string base = m_runtime.path().toStdString();
    const std::string uid = std::to_string(::geteuid());
    // A runtime directory open to others: the toolkit, which makes a missing one, leaves
    // it as it is (with a warning), and the lock does not use it.
    const std::string shared = base + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    const std::string open = base + "/open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((open + "/zel-updater-" + uid).c_str(), 0700), 0);
    ASSERT_EQ(::chmod((open + "/zel-updater-" + uid).c_str(), 0755), 0);
    const struct {
        const char* why;
        std::string tmpdir;
        std::string said;
    } cases[] = {
        {"no directory can be made", base + "/missing",
         "cannot create " + base + "/missing/zel-updater-" + uid + ": "},
        {"a directory open to others", open,
         open + "/zel-updater-" + uid + " is open to other users (mode 0755)"},
    };
    for (const auto& c : cases) {
        // English asked for, as the line is read in it.
        Subprocess p({std::getenv("ZEL_APP")},
                     {"XDG_RUNTIME_DIR=" + shared, "TMPDIR=" + c.tmpdir, "LANGUAGE=en"});
        ASSERT_TRUE(p.Started()) << c.why;
        const auto line = p.WaitForLine(
            [](const std::string& l) {
                return l.starts_with("zel-updater: running without the single-instance lock");
            },
            10s);
        ASSERT_TRUE(line.has_value()) << c.why;
        EXPECT_NE(line->find("XDG_RUNTIME_DIR " + shared + " is open to other users"),
                  std::string::npos)
            << c.why << ": " << *line;
        EXPECT_NE(line->find(c.said), std::string::npos) << c.why << ": " << *line;
        EXPECT_TRUE(Proceeds(p)) << c.why;
        p.Stop();
    }
}

} // namespace
