// A copy of each program with one byte of its built-in payload flipped, as a bad disk or a
// broken download leaves it, next to an unchanged copy: the damaged one sends the unit
// nothing, says why and records it; the unchanged one updates the unit as ever. The window
// runs under Xvfb, where the test sees its box and answers it as a user would.
#include "core/HistoryFile.h"
#include "image/UpdateImage.h"
#include "support/Fixtures.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"
#include "support/XServer.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::SimulatedUnit;
using zeltest::Subprocess;
using zeltest::XServer;
using Outcome = HistoryRecord::Outcome;

const std::string kDamaged =
    "The update data built into this program is damaged. Reinstall the program.";

// Copies `program` into `dir`, with the payload byte at `flip` (an offset in the payload)
// inverted, or unchanged. The payload is found by its bytes, wherever the link put it: it
// must be there exactly once. The copy's path, or empty.
std::string CopyOf(const char* program, const QTemporaryDir& dir,
                   std::optional<std::uint32_t> flip) {
    QFile in(QString::fromLocal8Bit(program));
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << program;
        return {};
    }
    QByteArray bytes = in.readAll();
    const auto image = UpdateImage::Embedded();
    const QByteArrayView payload(image.data() + UpdateImage::kHeaderSize,
                                 UpdateImage::kPayloadSize);
    const qsizetype at = bytes.indexOf(payload);
    if (at < 0 || bytes.indexOf(payload, at + 1) >= 0) {
        ADD_FAILURE() << "the payload is not in " << program << " exactly once";
        return {};
    }
    if (flip) {
        bytes[at + *flip] = static_cast<char>(bytes[at + *flip] ^ 0x01);
    }
    const QString path = dir.filePath(QFileInfo(in).fileName());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    return path.toStdString();
}

struct Case {
    const char* name = "";
    std::optional<std::uint32_t> flip; // payload offset; none for the program as built
    std::size_t requests;              // that reach the unit
    Outcome outcome;                   // in the history
    std::uint32_t blocks;
};

const Case kFlippedFirst{"first payload byte flipped", 0, 0, Outcome::ImageDamaged, 0};
const Case kFlippedLast{"last payload byte flipped", UpdateImage::kPayloadSize - 1, 0,
                        Outcome::ImageDamaged, 0};
const Case kAsBuilt{"as built", std::nullopt, 32, Outcome::Done, 32};

// Each case in a directory of its own: its copy, its session's runtime directory (the
// lock) and its history.
class DamagedProgram : public ::testing::Test {
protected:
    struct Run {
        QTemporaryDir dir;
        QTemporaryDir runtime;
        QTemporaryDir state;
        std::string program;

        std::vector<std::string> Env() const {
            return {"XDG_RUNTIME_DIR=" + runtime.path().toStdString(),
                    "XDG_STATE_HOME=" + state.path().toStdString(), "LANGUAGE=en"};
        }
        HistoryFile History() const {
            return HistoryFile(state.filePath(QStringLiteral("zel-updater")).toStdString());
        }
    };

    static std::unique_ptr<Run> Prepare(const char* variable, const Case& c) {
        auto run = std::make_unique<Run>();
        EXPECT_TRUE(run->dir.isValid() && run->runtime.isValid() && run->state.isValid());
        run->program = CopyOf(std::getenv(variable), run->dir, c.flip);
        return run;
    }

    // What the unit got, and what the history says, against the case.
    static void ExpectUnitAndHistory(const Case& c, SimulatedUnit& unit, const Run& run,
                                     const char* frontEnd) {
        const auto requests = unit.Events("http-request");
        EXPECT_EQ(requests.size(), c.requests);
        const auto payloads = unit.StopAndCollect("http-payload");
        if (c.requests == 32) {
            ASSERT_EQ(payloads.size(), 1U);
            EXPECT_EQ(payloads[0]["sha256"], zeltest::EmbeddedPayloadSha256());
        } else {
            EXPECT_TRUE(payloads.empty());
        }
        const HistoryFile::Contents read = run.History().Read();
        ASSERT_EQ(read.attempts.size(), 1U);
        const HistoryRecord& r = read.attempts[0];
        EXPECT_EQ(r.frontEnd, QString::fromLatin1(frontEnd));
        EXPECT_EQ(r.address, QStringLiteral("10.77.0.2"));
        EXPECT_EQ(r.versionBefore, QStringLiteral("Ver.1.20"));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.acceptedBlocks, c.blocks);
        EXPECT_TRUE(read.UnfinishedAttempts().empty());
    }
};

// zel-update send --yes: the damaged copy ends with status 7 and its message, without a
// progress line or a word of success.
TEST_F(DamagedProgram, TheTerminalSendsNothingAndEndsWithItsOwnStatus) {
    for (const Case& c : {kFlippedFirst, kAsBuilt}) {
        SCOPED_TRACE(c.name);
        SimulatedUnit unit({"--unit-version=0x0120"});
        ASSERT_TRUE(unit.Ready());
        const auto run = Prepare("ZEL_UPDATE", c);
        ASSERT_FALSE(run->program.empty());
        Subprocess p({run->program, "send", "--yes"},
                     Subprocess::Options{run->Env(), Subprocess::Output::Apart});
        const auto status = p.ExitStatus(60s);
        ASSERT_TRUE(status.has_value());
        const std::string trace = "--- stdout:\n" + p.Out() + "--- stderr:\n" + p.Err();
        EXPECT_EQ(p.Err().find("Sanitizer"), std::string::npos) << trace;
        const bool damaged = c.outcome == Outcome::ImageDamaged;
        EXPECT_EQ(*status, damaged ? 7 : 0) << trace;
        EXPECT_EQ(p.Err().find("zel-update: " + kDamaged + "\n") != std::string::npos, damaged)
            << trace;
        EXPECT_EQ(p.Out().find("The update is complete.") != std::string::npos, !damaged) << trace;
        EXPECT_EQ(p.Out().find("blocks accepted") != std::string::npos, !damaged) << trace;
        ExpectUnitAndHistory(c, unit, *run, "terminal");
    }
}

// The window: the damaged copy shows the box that says so (its text on standard error too)
// before anything goes out, and closes once it is answered, as after a failed update; the
// record is on disk before the box.
TEST_F(DamagedProgram, TheWindowSendsNothingShowsItsBoxAndCloses) {
    const XServer x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    for (const Case& c : {kFlippedLast, kAsBuilt}) {
        SCOPED_TRACE(c.name);
        SimulatedUnit unit({"--unit-version=0x0120"});
        ASSERT_TRUE(unit.Ready());
        const auto run = Prepare("ZEL_APP", c);
        ASSERT_FALSE(run->program.empty());
        std::vector<std::string> env = run->Env();
        env.push_back("DISPLAY=" + x.Display());
        env.emplace_back("QT_QPA_PLATFORM=xcb");
        Subprocess window({run->program}, env);
        const bool damaged = c.outcome == Outcome::ImageDamaged;
        const std::string box =
            x.WaitForWindow(damaged ? "^Update failed$" : "^Update complete$", 60s);
        ASSERT_FALSE(box.empty()) << "no box";
        EXPECT_TRUE(window.Running()) << "the box holds the window";
        ASSERT_EQ(run->History().Read().attempts.size(), 1U) << "recorded before the box";
        ASSERT_TRUE(x.Press(box, "Return"));
        const auto status = window.ExitStatus(20s);
        ASSERT_TRUE(status.has_value()) << "the window did not close";
        EXPECT_EQ(*status, 0);
        const std::string& output = window.Out();
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("zel-updater: " + kDamaged + "\n") != std::string::npos, damaged)
            << output;
        ExpectUnitAndHistory(c, unit, *run, "window");
    }
}

} // namespace
