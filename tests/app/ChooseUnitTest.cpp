// Two base units on the test LAN, through the whole window: the search dialog lists both,
// nothing is sent before the user chooses, and the unit chosen is the one updated.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "core/HistoryFile.h"
#include "core/TransferHistory.h"
#include "image/CZELUpdaterDoc.h"
#include "support/Fixtures.h"
#include "support/Keyboard.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "view/CZELUpdaterView.h"

#include <functional>
#include <memory>
#include <string>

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
        // The history as the program keeps it, of the unit the view went on with.
        m_history = std::make_unique<TransferHistory>(
            TransferHistory::FrontEnd::Window, HistoryFile(m_state.path().toStdString()),
            m_app.GetDocument()->GetVersion(),
            [this] { return m_frame->GetActiveView()->FoundUnit(); },
            [](TransferHistory::Part /*part*/, const HistoryProblem& /*problem*/) {
                ADD_FAILURE() << "the history could not be written";
            });
        m_app.GetDocument()->AddTransferObserver(m_history.get());
    }
    void TearDown() override {
        if (m_history) {
            m_app.GetDocument()->RemoveTransferObserver(m_history.get());
        }
        WithPrivateRuntimeDir::TearDown();
    }
    SimulatedUnit& UnitAt(const std::string& address) { return address == "10.77.0.2" ? m_a : m_b; }
    QString Address() const {
        return m_frame->findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text();
    }

    // Both older than the image, so no question comes between the choice and the update.
    SimulatedUnit m_a{{"--unit-version=0x0120"}, UnitHost::A};
    SimulatedUnit m_b{{"--unit-version=0x0110"}, UnitHost::B};
    QTemporaryDir m_state;
    CZELUpdaterApp m_app{QStringList{}};
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<TransferHistory> m_history;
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
    const auto attempts = HistoryFile(m_state.path().toStdString()).Read().attempts;
    ASSERT_EQ(attempts.size(), 1U);
    EXPECT_EQ(attempts[0].address.toStdString(), chosen);
    EXPECT_EQ(attempts[0].versionBefore, chosen == "10.77.0.2" ? "Ver.1.20" : "Ver.1.10");
    EXPECT_EQ(attempts[0].outcome, HistoryRecord::Outcome::Done);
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
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(m_app.ExitInstance(), 0);
}

INSTANTIATE_TEST_SUITE_P(By, LeaveTheList, ::testing::Values("Escape", "Back"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
