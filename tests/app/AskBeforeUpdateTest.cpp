// The window asks before it reinstalls or downgrades, in the private network: first the
// real application, frame, view, search dialog, transfer and history in-process against
// the simulated unit at a version of its own; then the real program under Xvfb, its boxes
// answered from the keyboard, and zel-update reading the history it left.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/WindowHistory.h"
#include "core/HistoryFile.h"
#include "image/CZELUpdaterDoc.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"
#include "support/TestMain.h"
#include "support/XServer.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Outcome = HistoryRecord::Outcome;
using zeltest::SimulatedUnit;
using zeltest::Subprocess;

const char* const kReinstall = "この親機はすでに Ver.1.30 です。もう一度アップデートしますか？";
const char* const kDowngrade = "この親機は Ver.1.40 で、このアップデート（Ver.1.30）より"
                               "新しいバージョンです。古いバージョンに戻しますか？";
constexpr unsigned kQuestionStyle =
    platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2;

struct AskCase {
    const char* name;
    const char* unitVersion; // the simulated unit's option
    int answer;              // to the question; IDNO is what Enter gives
    const char* versions;    // shown beside the address
    const char* question;    // empty: none is asked
    const char* before;      // the version the history keeps
    bool sends;
    const char* reason; // kept for a no

    friend void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }
};

class AskBeforeUpdate : public zeltest::WithPrivateRuntimeDir,
                        public ::testing::WithParamInterface<AskCase> {
protected:
    HistoryFile History() const {
        return HistoryFile(m_state.filePath(QStringLiteral("zel-updater")).toStdString());
    }
    QTemporaryDir m_state;
};

// A unit on the image's version or a newer one is asked about before anything is sent;
// no (the default) sends nothing, says so, closes the window and leaves a declined record;
// yes updates as always. A unit on an older version is not asked about.
TEST_P(AskBeforeUpdate, OnlyAYesSendsToAUnitOnTheSameOrANewerVersion) {
    const AskCase& c = GetParam();
    ASSERT_TRUE(m_state.isValid());
    SimulatedUnit unit({c.unitVersion});
    ASSERT_TRUE(unit.Ready());
    CZELUpdaterApp app{QStringList{}};
    struct {
        bool seen = false;
        QString address;
        QString versions;
        bool busy = true;
        std::size_t requests = 99;
    } atFirstBox;
    const zeltest::MessageBoxRecorder boxes(
        [&](const platform::MessageBoxCall&) {
            if (std::exchange(atFirstBox.seen, true)) {
                return;
            }
            const CMainFrame& frame = *app.GetMainWnd();
            atFirstBox.address = frame.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text();
            atFirstBox.versions =
                frame.findChild<QLineEdit*>(QStringLiteral("unitVersionEdit"))->text();
            atFirstBox.busy = CZELUpdaterDoc::IsTransferBusy();
            atFirstBox.requests = unit.Events("http-request", 100ms).size();
        },
        [&c](const platform::MessageBoxCall& call) {
            return (call.style & platform::MB_TYPEMASK) == platform::MB_YESNO ? c.answer
                                                                              : platform::IDOK;
        });
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainWnd();
    {
        // As main keeps it: from the window's start until its loop ends.
        const WindowHistory history(app, History());
        ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->isVisible(); }, 60000))
            << "the window did not close by itself";
    }
    EXPECT_EQ(app.ExitInstance(), 0);

    ASSERT_TRUE(atFirstBox.seen);
    EXPECT_EQ(atFirstBox.address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(atFirstBox.versions, QString::fromUtf8(c.versions));
    EXPECT_FALSE(atFirstBox.busy);
    const std::string question = c.question;
    if (!question.empty()) {
        EXPECT_EQ(atFirstBox.requests, 0U) << "sent before the question was answered";
        ASSERT_GE(boxes.Calls().size(), 1U);
        EXPECT_EQ(boxes.Calls()[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("ZELUpdater"));
        EXPECT_EQ(boxes.Calls()[0].style, kQuestionStyle);
    }
    const std::size_t expectedBoxes = (question.empty() ? 0 : 1) + 1;
    ASSERT_EQ(boxes.Calls().size(), expectedBoxes);
    const platform::MessageBoxCall& last = boxes.Calls().back();
    const HistoryFile::Contents read = History().Read();
    EXPECT_TRUE(read.damaged.empty());
    ASSERT_EQ(read.attempts.size(), 1U);
    const HistoryRecord& record = read.attempts[0];
    EXPECT_EQ(record.frontEnd, QStringLiteral("window"));
    EXPECT_EQ(record.address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(record.versionBefore, QString::fromUtf8(c.before));
    EXPECT_EQ(record.imageVersion, QStringLiteral("Ver.1.30"));
    EXPECT_FALSE(record.WasCut());
    EXPECT_TRUE(read.UnfinishedAttempts().empty());
    if (c.sends) {
        EXPECT_EQ(last.text, QStringLiteral("アップデートを完了しました。"));
        EXPECT_TRUE(
            unit.Said("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256(), 5s));
        EXPECT_EQ(unit.StopAndCollect("http-request").size(), 32U);
        EXPECT_EQ(record.outcome, Outcome::Done);
        EXPECT_EQ(record.acceptedBlocks, 32U);
        return;
    }
    EXPECT_EQ(last.text, QStringLiteral("何も送信していません。"));
    EXPECT_EQ(last.caption, QStringLiteral("ZELUpdater"));
    EXPECT_EQ(last.style, platform::MB_ICONINFORMATION);
    EXPECT_TRUE(unit.StopAndCollect("http-request").empty()) << "a request reached the unit";
    EXPECT_EQ(app.GetDocument()->GetSentBytes(), 0U);
    EXPECT_EQ(record.outcome, Outcome::Declined);
    EXPECT_EQ(HistoryRecord::OutcomeName(record.outcome), QStringLiteral("declined"));
    EXPECT_EQ(record.acceptedBlocks, 0U);
    EXPECT_EQ(record.status, 0U);
    EXPECT_EQ(record.errorText, QString::fromUtf8(c.reason));
    EXPECT_EQ(record.started, record.ended);
    EXPECT_EQ(record.durationMs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Units, AskBeforeUpdate,
    ::testing::Values(AskCase{"SameVersionDefault", "--unit-version=0x0130", platform::IDNO,
                              "Ver.1.30 → Ver.1.30", kReinstall, "Ver.1.30", false,
                              "reinstall declined"},
                      AskCase{"NewerVersionDefault", "--unit-version=0x0140", platform::IDNO,
                              "Ver.1.40 → Ver.1.30", kDowngrade, "Ver.1.40", false,
                              "downgrade declined"},
                      AskCase{"SameVersionYes", "--unit-version=0x0130", platform::IDYES,
                              "Ver.1.30 → Ver.1.30", kReinstall, "Ver.1.30", true, ""},
                      AskCase{"NewerVersionYes", "--unit-version=0x0140", platform::IDYES,
                              "Ver.1.40 → Ver.1.30", kDowngrade, "Ver.1.40", true, ""},
                      AskCase{"OlderVersionNotAsked", zeltest::kOlderUnit, platform::IDNO,
                              "Ver.1.20 → Ver.1.30", "", "Ver.1.20", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the real program ------------------------------------------------------------------

// Every line `p` writes, once it has ended within `limit`; nothing when it did not.
std::optional<std::vector<std::string>> Output(Subprocess& p, std::chrono::milliseconds limit) {
    const std::optional<int> status = p.ExitStatus(limit);
    while (p.ReadLine(100ms)) {
    }
    if (status != 0) {
        return std::nullopt;
    }
    return p.Lines();
}

// An X server of the test's own, and xdotool to find windows on it and press keys.
class OnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid() && m_state.isValid());
        ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    }

    std::vector<std::string> Env() const {
        return {"DISPLAY=" + m_x.Display(), "QT_QPA_PLATFORM=xcb",
                "XDG_RUNTIME_DIR=" + m_runtime.path().toStdString(),
                "XDG_STATE_HOME=" + m_state.path().toStdString()};
    }
    // Waits for a visible window titled `title` other than `other`; its id.
    std::string WaitForWindow(const std::string& title, const std::string& other = {}) const {
        return m_x.WaitForWindow("^" + title + "$", 30s, other);
    }
    // Gives `window` the keyboard and presses `key` there, as the user would.
    void Press(const std::string& window, const std::string& key) const {
        EXPECT_TRUE(m_x.Press(window, key)) << "xdotool could not press " << key;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_state;
    zeltest::XServer m_x;
};

struct KeyCase {
    const char* name;
    const char* unitVersion;
    const char* key; // that answers the question
    const char* before;

    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class RealProgram : public OnXvfb, public ::testing::WithParamInterface<KeyCase> {};

// Enter (the default, No) or Escape: nothing reaches the unit, a box says so, and once it
// is answered the program ends by itself with status 0. zel-update's history then lists
// the attempt as declined, with no block sent, and nothing as cut.
TEST_P(RealProgram, TheQuestionAnsweredFromTheKeyboardLeavesTheUnitAlone) {
    const KeyCase& c = GetParam();
    SimulatedUnit unit({c.unitVersion});
    ASSERT_TRUE(unit.Ready());
    Subprocess window({std::getenv("ZEL_APP")}, Env());
    ASSERT_TRUE(window.Started());

    const std::string question = WaitForWindow("ZELUpdater");
    ASSERT_FALSE(question.empty()) << "no question came";
    // Only once the question is up could the unit have been sent anything: it has not.
    EXPECT_TRUE(unit.Events("http-request").empty());
    Press(question, c.key);
    const std::string nothingSent = WaitForWindow("ZELUpdater", question);
    ASSERT_FALSE(nothingSent.empty()) << "no box said that nothing was sent";
    Press(nothingSent, "Return");
    EXPECT_EQ(window.ExitStatus(20s), 0) << "the program did not end by itself";
    EXPECT_TRUE(unit.StopAndCollect("http-request").empty()) << "a request reached the unit";

    Subprocess history(zeltest::UpdateCommand({"history"}), Env());
    const auto read = Output(history, 10s);
    ASSERT_TRUE(read.has_value()) << "zel-update history failed";
    const std::vector<std::string>& lines = *read;
    ASSERT_EQ(lines.size(), 2U) << "a header and one attempt";
    EXPECT_NE(lines[1].find("ウィンドウ"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(std::string(c.before) + "  0/32"), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("取りやめ（何も送信していません）")) << lines[1];
    Subprocess json(zeltest::UpdateCommand({"history", "--json"}), Env());
    const auto record = Output(json, 10s);
    ASSERT_TRUE(record.has_value()) << "zel-update history --json failed";
    ASSERT_EQ(record->size(), 1U);
    EXPECT_NE(record->front().find(R"("outcome":"declined")"), std::string::npos)
        << record->front();
    EXPECT_NE(record->front().find(R"("blocks_accepted":0)"), std::string::npos) << record->front();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RealProgram,
    ::testing::Values(KeyCase{"SameVersionEnter", "--unit-version=0x0130", "Return", "Ver.1.30"},
                      KeyCase{"NewerVersionEscape", "--unit-version=0x0140", "Escape", "Ver.1.40"}),
    [](const auto& info) { return std::string(info.param.name); });

// A logout while the question is up is no answer: the program ends as at any time outside
// a transfer, with 128 + the signal's number, sends nothing, says nothing more and leaves
// nothing in the history.
TEST_F(OnXvfb, ASignalWhileTheQuestionIsUpEndsTheProgramAndRecordsNothing) {
    SimulatedUnit unit({"--unit-version=0x0130"});
    ASSERT_TRUE(unit.Ready());
    Subprocess window({std::getenv("ZEL_APP")}, Env());
    ASSERT_TRUE(window.Started());
    const std::string question = WaitForWindow("ZELUpdater");
    ASSERT_FALSE(question.empty()) << "no question came";
    window.Signal(SIGTERM);
    EXPECT_EQ(window.ExitStatus(20s), 128 + SIGTERM);
    EXPECT_TRUE(unit.StopAndCollect("http-request").empty()) << "a request reached the unit";
    const HistoryFile history(m_state.filePath(QStringLiteral("zel-updater")).toStdString());
    EXPECT_TRUE(history.Read().attempts.empty());
}

} // namespace
