#pragma once

#include "support/Subprocess.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zeltest {

// zel-update's exit statuses, as its manual page gives them.
namespace update_status {
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNotFound = 3;
inline constexpr int kLocked = 4;
inline constexpr int kNotVerified = 5;
inline constexpr int kPortInUse = 6;
inline constexpr int kSeveralUnits = 8;
inline constexpr int kInterrupted = 130;
} // namespace update_status

// The run's language where a case names one; zel-update reads LANGUAGE as Qt does, and
// the tests' LANG is C.UTF-8.
inline const std::string kJapanese = "LANGUAGE=ja";

// How a test runs zel-update.
struct RunOptions {
    std::vector<std::string> env; // NAME=VALUE, added to the test's environment; NAME: unset
    bool terminal = false;        // all three on a pseudo-terminal
    bool fullOutput = false;      // see Subprocess::Options
};

// The runs of zel-update in one test share one private runtime directory, as one user's
// session, and one private state directory, so one update history, unless a run names its
// own. The single-instance lock is the network namespace's, whatever the directories. It reads
// English, as a user whose language is English, unless the run names another.
class UpdateRuns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid() && m_state.isValid()); }

    std::unique_ptr<Subprocess> Run(const std::vector<std::string>& args,
                                    const RunOptions& options = {}) const {
        Subprocess::Options spawn{options.env,
                                  options.terminal ? Subprocess::Output::Terminal
                                                   : Subprocess::Output::Apart,
                                  options.fullOutput};
        // A run that names a variable, or unsets it (the name alone), keeps its own.
        const auto names = [&spawn](const std::string& variable) {
            return std::ranges::any_of(spawn.env, [&variable](const std::string& e) {
                return e == variable || e.starts_with(variable + '=');
            });
        };
        if (!names("XDG_RUNTIME_DIR")) {
            spawn.env.push_back(RuntimeEnv());
        }
        if (!names("XDG_STATE_HOME")) {
            spawn.env.push_back(StateEnv());
        }
        if (!names("LANGUAGE")) {
            spawn.env.emplace_back("LANGUAGE=en");
        }
        auto process = std::make_unique<Subprocess>(UpdateCommand(args), spawn);
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::string RuntimeEnv() const { return "XDG_RUNTIME_DIR=" + m_runtime.path().toStdString(); }
    std::string StateEnv() const { return "XDG_STATE_HOME=" + m_state.path().toStdString(); }
    std::string HistoryPath() const {
        return m_state.filePath(QStringLiteral("zel-updater/history.jsonl")).toStdString();
    }

    // Runs zel-update to its end; its exit status. A sanitizer's report fails the test
    // whatever the status (a report may end the program with a status a case expects).
    static int Finish(Subprocess& p, std::chrono::milliseconds limit) {
        const auto status = p.ExitStatus(limit);
        EXPECT_TRUE(status.has_value()) << "still running after " << limit.count() << " ms";
        EXPECT_EQ((p.Out() + p.Err()).find("Sanitizer"), std::string::npos) << p.Err();
        return status.value_or(-1);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_state;
};

// What a run wrote, for a failure's message.
inline std::string Trace(const Subprocess& p) {
    return "--- stdout:\n" + p.Out() + "--- stderr:\n" + p.Err();
}

// How often `part` stands in `text`.
inline std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace zeltest
