// Nothing answered the first search; the unit comes up, and the user searches again, from
// the not-found dialog or, after going back, from the File menu. The whole window,
// against the simulated unit on host A.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "discovery/CDlgProg.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::SimulatedUnit;

QWidget* SearchDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->objectName() == QLatin1String("searchDialog") ? modal
                                                                                    : nullptr;
}

// The search dialog with ticks of 10 ms, not found after 280 ms on one interface; counts
// its runs in `searches` where given.
std::function<std::uint32_t()> ShortSearch(int* searches) {
    return [searches] {
        if (searches != nullptr) {
            ++*searches;
        }
        CDlgProg dialog(1);
        dialog.SetTickPeriod(10ms);
        dialog.exec();
        return dialog.GetFoundAddress();
    };
}

class SearchAgain : public zeltest::WithPrivateRuntimeDir,
                    public ::testing::WithParamInterface<const char*> {};

class SearchAgainFromTheMenu : public zeltest::WithPrivateRuntimeDir {
protected:
    int m_searches = 0;
};

// "アップデート" clicked, or Enter, which presses it as the not-found state's default: the
// search runs again, finds the unit and the update runs to its end.
TEST_P(SearchAgain, TheUnitThatCameUpAfterNotFoundIsUpdated) {
    const bool enter = std::string(GetParam()) == "Enter";
    CZELUpdaterApp app{QStringList{}};
    app.SetSearchStep(ShortSearch(nullptr));
    std::unique_ptr<SimulatedUnit> unit;
    bool pressed = false;
    QString caption;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = SearchDialog();
        if (pressed || dialog == nullptr ||
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text() !=
                QStringLiteral("戻る")) {
            return;
        }
        pressed = true;
        unit = std::make_unique<SimulatedUnit>();
        ASSERT_TRUE(unit->Ready());
        if (enter) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        } else {
            dialog->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
        }
        caption = dialog->windowTitle();
    });
    poll.start(5);
    QString address;
    zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
        address = app.GetMainWnd()->findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text();
    });
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.GetMainWnd()->isVisible(); }, 60000));
    ASSERT_TRUE(pressed);
    EXPECT_EQ(caption, QStringLiteral("アップデート対象を探しています。"));
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_EQ(address, QStringLiteral("10.77.0.2"));
    EXPECT_TRUE(
        unit->Said("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256(), 5s));
    EXPECT_EQ(app.ExitInstance(), 0);
}

// "戻る" after nothing was found leaves the window open; the unit comes up, and File >
// "親機を探してアップデート" (Alt+F, then its letter) opens the search dialog again, which
// finds it; the update runs to its end and the window closes. While blocks go out the
// entry is off.
TEST_F(SearchAgainFromTheMenu, FindsTheUnitAndUpdatesIt) {
    CZELUpdaterApp app{QStringList{}};
    app.SetSearchStep(ShortSearch(&m_searches));
    bool back = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = SearchDialog();
        if (!back && dialog != nullptr &&
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text() ==
                QStringLiteral("戻る")) {
            back = true;
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        }
    });
    poll.start(5);
    zeltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainWnd();
    const CZELUpdaterView* view = frame->GetActiveView();
    auto* entry = frame->findChild<QAction*>(QStringLiteral("actionFindAndUpdate"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return back && view->CanSearchAgain(); }, 10000));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(boxes.Calls().empty());

    SimulatedUnit unit;
    ASSERT_TRUE(unit.Ready());
    bool entryOnWhileSending = false;
    bool sawSending = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CZELUpdaterDoc::IsTransferBusy()) {
            sawSending = true;
            entryOnWhileSending = entryOnWhileSending || entry->isEnabled();
        }
    });
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_TRUE(zeltest::ChooseFromMenu(*frame, Qt::Key_F, Qt::Key_U));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 60000));
    EXPECT_EQ(m_searches, 2);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_TRUE(sawSending);
    EXPECT_FALSE(entryOnWhileSending);
    EXPECT_TRUE(unit.Said("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256(), 5s));
    EXPECT_EQ(app.ExitInstance(), 0);
}

INSTANTIATE_TEST_SUITE_P(By, SearchAgain, ::testing::Values("Click", "Enter"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
