// Two base units on the test LAN, through the whole window: the search dialog lists both,
// nothing is sent before the user chooses, and the unit chosen is the one updated.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/WindowHistory.h"
#include "core/HistoryFile.h"
#include "image/CZELUpdaterDoc.h"
#include "support/Fixtures.h"
#include "support/Keyboard.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"

#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Press;
using zeltest::SimulatedUnit;
using zeltest::UnitHost;

QWidget* SearchDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->objectName() == QLatin1String("searchDialog") ? modal
                                                                                    : nullptr;
}

const std::string kPayload = "http-payload blocks=32 sha256=";

class ChooseUnit : public zeltest::WithPrivateRuntimeDir {
protected:
    // Unit A runs Ver.1.20, unit B `versionB`.
    explicit ChooseUnit(const char* versionB = "--unit-version=0x0110")
        : m_b({versionB}, UnitHost::B) {}

    void SetUp() override {
        WithPrivateRuntimeDir::SetUp();
        ASSERT_TRUE(m_a.Ready() && m_b.Ready());
    }
    // Starts the program; once the list shows, waits `pause`, notes what the units have
    // been sent by then and runs `act` on the dialog.
    void Start(std::chrono::milliseconds pause, const std::function<void(QWidget*)>& act) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, pause, act] {
            QWidget* dialog = SearchDialog();
            auto* list = dialog != nullptr ? dialog->findChild<QTreeWidget*>("unitList") : nullptr;
            if (m_acted || list == nullptr || !list->isVisible()) {
                return;
            }
            if (!m_listedAt.isValid()) {
                m_listedAt.start();
            }
            if (m_listedAt.elapsed() < pause.count()) {
                return;
            }
            m_acted = true;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                m_rows.push_back(list->topLevelItem(i)->text(0).toStdString());
            }
            m_requestsBeforeChoice =
                m_a.Events("http-request", 0ms).size() + m_b.Events("http-request", 0ms).size();
            act(dialog);
        });
        m_poll.start(5);
        ASSERT_TRUE(m_app.InitInstance());
        m_frame = m_app.GetMainWnd();
        // The history as the program keeps it.
        m_history = std::make_unique<WindowHistory>(m_app, History());
    }
    void TearDown() override {
        m_history.reset();
        WithPrivateRuntimeDir::TearDown();
    }
    HistoryFile History() const { return HistoryFile(m_state.path().toStdString()); }
    SimulatedUnit& UnitAt(const std::string& address) { return address == "10.77.0.2" ? m_a : m_b; }
    QString Address() const {
        return m_frame->findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text();
    }

    // By default both older than the image: no question comes between the choice and the
    // update.
    SimulatedUnit m_a{{"--unit-version=0x0120"}, UnitHost::A};
    SimulatedUnit m_b;
    QTemporaryDir m_state;
    CZELUpdaterApp m_app{QStringList{}};
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<WindowHistory> m_history;
    QTimer m_poll;
    QElapsedTimer m_listedAt;
    bool m_acted = false;
    std::vector<std::string> m_rows;
    std::size_t m_requestsBeforeChoice = 1;
};

// The list waits a whole second with nothing sent; Down and Enter choose the second row,
// which alone gets the image, whole. The window shows that unit and the history names it.
TEST_F(ChooseUnit, NothingIsSentUntilARowIsChosenAndOnlyTheSecondRowsUnitIsUpdated) {
    zeltest::MessageBoxRecorder boxes;
    ASSERT_NO_FATAL_FAILURE(Start(1s, [](QWidget* dialog) {
        Press(*dialog, Qt::Key_Down);
        Press(*dialog, Qt::Key_Return);
    }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_frame->isVisible(); }, 60000));
    ASSERT_TRUE(m_acted);
    ASSERT_EQ(m_rows.size(), 2U);
    EXPECT_EQ(m_requestsBeforeChoice, 0U) << "a block went out before the choice";
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    const std::string chosen = m_rows[1];
    const std::string other = m_rows[0];
    EXPECT_EQ(Address().toStdString(), chosen);
    EXPECT_TRUE(UnitAt(chosen).Said(kPayload + zeltest::EmbeddedPayloadSha256(), 5s));
    EXPECT_TRUE(UnitAt(other).StopAndCollect("http-request").empty())
        << "the unit not chosen was sent blocks";
    const auto attempts = History().Read().attempts;
    ASSERT_EQ(attempts.size(), 1U);
    EXPECT_EQ(attempts[0].address.toStdString(), chosen);
    EXPECT_EQ(attempts[0].versionBefore, chosen == "10.77.0.2" ? "Ver.1.20" : "Ver.1.10");
    EXPECT_EQ(attempts[0].outcome, HistoryRecord::Outcome::Done);
    EXPECT_EQ(m_app.ExitInstance(), 0);
}

class ChooseTheUnitOnTheImagesVersion : public ChooseUnit {
protected:
    ChooseTheUnitOnTheImagesVersion() : ChooseUnit("--unit-version=0x0130") {}
};

// The unit chosen is the one asked about: B runs the image's version, A an older one.
// Choosing B's row brings the question about a reinstall, naming B's version; its
// default, no, sends nothing to either unit, and the history records B as declined.
TEST_F(ChooseTheUnitOnTheImagesVersion, TheQuestionIsAboutTheUnitChosen) {
    zeltest::MessageBoxRecorder boxes;
    QString versionShown;
    ASSERT_NO_FATAL_FAILURE(Start(300ms, [this](QWidget* dialog) {
        if (m_rows.front() != "10.77.0.3") {
            Press(*dialog, Qt::Key_Down);
        }
        Press(*dialog, Qt::Key_Return);
    }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_frame->isVisible(); }, 20000));
    ASSERT_TRUE(m_acted);
    ASSERT_EQ(boxes.Calls().size(), 2U);
    EXPECT_EQ(boxes.Calls()[0].text,
              QStringLiteral("この親機はすでに Ver.1.30 です。もう一度アップデートしますか？"));
    EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("何も送信していません。"));
    EXPECT_EQ(Address(), QStringLiteral("10.77.0.3"));
    EXPECT_TRUE(m_a.StopAndCollect("http-request").empty());
    EXPECT_TRUE(m_b.StopAndCollect("http-request").empty());
    const auto attempts = History().Read().attempts;
    ASSERT_EQ(attempts.size(), 1U);
    EXPECT_EQ(attempts[0].address, QStringLiteral("10.77.0.3"));
    EXPECT_EQ(attempts[0].versionBefore, QStringLiteral("Ver.1.30"));
    EXPECT_EQ(attempts[0].outcome, HistoryRecord::Outcome::Declined);
    EXPECT_EQ(m_app.ExitInstance(), 0);
}

class LeaveTheList : public ChooseUnit, public ::testing::WithParamInterface<const char*> {};

// Escape in the list, or "戻る": nothing is sent, the window stays open with no unit, and
// closing it ends the program.
TEST_P(LeaveTheList, SendsNothingAndLeavesTheWindowOpen) {
    const bool escape = std::string(GetParam()) == "Escape";
    zeltest::MessageBoxRecorder boxes;
    ASSERT_NO_FATAL_FAILURE(Start(300ms, [escape](QWidget* dialog) {
        if (escape) {
            Press(*dialog, Qt::Key_Escape);
        } else {
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        }
    }));
    const CZELUpdaterView* view = m_frame->GetActiveView();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_acted && view->IsSequenceStarted() && !view->IsSequenceRunning(); }, 20000));
    QTest::qWait(500);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(Address().isEmpty());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(m_a.StopAndCollect("http-request").empty());
    EXPECT_TRUE(m_b.StopAndCollect("http-request").empty());
    // The window's way to search again is there.
    EXPECT_TRUE(m_frame->findChild<QAction*>(QStringLiteral("actionFindAndUpdate"))->isEnabled());
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(m_app.ExitInstance(), 0);
}

INSTANTIATE_TEST_SUITE_P(By, LeaveTheList, ::testing::Values("Escape", "Back"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
