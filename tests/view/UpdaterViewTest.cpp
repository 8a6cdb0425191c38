#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "image/CZELUpdaterDoc.h"
#include "support/CannedClient.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "view/CZELUpdaterView.h"

#include <cstdlib>
#include <utility>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QBackingStore>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reaches the view's draw state, as the framework would.
class ProbeView : public CZELUpdaterView {
public:
    using CZELUpdaterView::CZELUpdaterView;
    using CZELUpdaterView::m_bSkipNextDraw;
    using CZELUpdaterView::m_strFirmware;
};

QProgressBar* Bar(const QWidget& w) {
    return w.findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

// A view on its own, shown and past its first paint, whose search found nothing.
class IdleView : public ::testing::Test {
protected:
    void SetUp() override {
        m_view.SetSearchStep([] { return 0U; });
        m_view.OnInitialUpdate();
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        QTest::qWait(20);
    }

    CZELUpdaterDoc m_doc;
    ProbeView m_view{m_doc, nullptr};
};

TEST(UpdaterView, SequenceStartsOnceOnTheFirstPaint) {
    CZELUpdaterDoc doc;
    ProbeView view(doc, nullptr);
    int searches = 0;
    view.SetSearchStep([&] {
        ++searches;
        // Paints while the search runs go on to drawing, not to a second sequence.
        view.repaint();
        QTest::qWait(10);
        return 0U;
    });
    view.OnInitialUpdate();
    QTest::qWait(20);
    EXPECT_EQ(searches, 0) << "no paint yet";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 5; ++i) {
        view.repaint();
        QTest::qWait(5);
    }
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(view.IsSequenceStarted());
    EXPECT_FALSE(view.IsSequenceRunning());
    // Address 0: the field stays empty and the bar at 0.
    EXPECT_TRUE(view.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text().isEmpty());
    EXPECT_EQ(Bar(view)->value(), 0);
    EXPECT_EQ(Bar(view)->maximum(), 655360);
}

TEST_F(IdleView, PaintAfterRefreshSkipsOnceThenDrawsFromTheDocument) {
    ProbeView& view = m_view;

    // A skipped paint copies no text and moves no bar, and clears the flag.
    view.m_strFirmware = QStringLiteral("stale");
    Bar(view)->setValue(1234);
    view.m_bSkipNextDraw = true;
    view.repaint();
    EXPECT_FALSE(view.m_bSkipNextDraw);
    EXPECT_EQ(view.m_strFirmware, QStringLiteral("stale"));
    EXPECT_EQ(Bar(view)->value(), 1234);
    // The next one draws from the document again.
    view.repaint();
    EXPECT_EQ(view.m_strFirmware, QStringLiteral("ZEL-K720T  Ver.1.30"));
    EXPECT_EQ(Bar(view)->value(), 0);

    // RefreshProgress sets the flag and its own paint consumes it.
    view.RefreshProgress();
    EXPECT_FALSE(view.m_bSkipNextDraw);
}

TEST_F(IdleView, PaintsWithTheFailureBoxUpMoveTheBarWithoutPaintingItWithinThePaint) {
    ProbeView& view = m_view;
    // Block 5 is refused; while the box is up the view is painted, and each paint draws
    // from the document. Setting the bar inside that paint must not paint the bar (and
    // so the view) at once: Qt would warn of a recursive repaint, failing the test.
    int barInBox = -1;
    const zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
        view.repaint();
        barInBox = Bar(view)->value();
    });
    zeltest::CannedClient client(5, 500);
    m_doc.SendImage(0x0A4D0002U, client);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(barInBox, 102400);
    QTest::qWait(20);
    EXPECT_EQ(Bar(view)->value(), 102400);
}

// The bar as the window's backing store holds it, which is what the screen shows, and as
// a full paint of it draws it (a paint that skips the view's drawing, which would move the
// bar to the document's count first).
std::pair<QImage, QImage> BarOnScreenAndFresh(ProbeView& view) {
    const QRect bar = Bar(view)->geometry();
    const auto* store = dynamic_cast<const QImage*>(view.backingStore()->paintDevice());
    if (store == nullptr) {
        return {};
    }
    view.m_bSkipNextDraw = true;
    QImage fresh = view.grab(bar).toImage().convertToFormat(QImage::Format_RGB32);
    return {store->copy(bar).convertToFormat(QImage::Format_RGB32), std::move(fresh)};
}

TEST_F(IdleView, EachRefreshPaintsOnlyWhatChangedAndLeavesNothingStale) {
    ProbeView& view = m_view;
    // Transfers that end at different places, forwards and back to 0 again: after the
    // last refresh the screen must show what a full paint of the bar shows.
    for (const int accepted : {32, 5, 17, 1, 32}) {
        std::pair<QImage, QImage> bar;
        bool flagLeft = true;
        const zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
            flagLeft = view.m_bSkipNextDraw;
            bar = BarOnScreenAndFresh(view);
        });
        zeltest::CannedClient client(accepted);
        m_doc.SendImage(0x0A4D0002U, client);
        ASSERT_FALSE(bar.first.isNull()) << "the offscreen platform keeps the window in an image";
        EXPECT_TRUE(bar.first == bar.second) << accepted << " blocks accepted";
        EXPECT_FALSE(flagLeft) << "the paint of each refresh consumes the skip flag";
        QTest::qWait(10);
    }
}

TEST(UpdaterView, AScreenReaderHearsTheFirmwareTheAddressAndTheProgress) {
    CZELUpdaterDoc doc;
    ProbeView view(doc, nullptr);
    view.SetSearchStep([] { return 0U; });
    view.OnInitialUpdate();
    view.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(QStringLiteral("10.77.0.2"));
    Bar(view)->setValue(20480);
    const struct {
        const char* control;
        const char* name;
        const char* description;
        QString value;
    } cases[] = {
        {"firmwareEdit", "ファームウェアのバージョン",
         "このプログラムが親機に書き込むファームウェアの機種名とバージョン",
         QStringLiteral("ZEL-K720T  Ver.1.30")},
        {"addressEdit", "親機のIPアドレス",
         "アップデートしている親機のIPアドレス。親機が見つかるまでは空です。",
         QStringLiteral("10.77.0.2")},
        {"progressBar", "アップデートの進み具合", "親機が受け取ったファームウェアのバイト数",
         QStringLiteral("20480")},
    };
    for (const auto& c : cases) {
        auto* control = view.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr) << c.control;
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.control;
        EXPECT_EQ(face->text(QAccessible::Description), QString::fromUtf8(c.description))
            << c.control;
        const QAccessibleValueInterface* value = face->valueInterface();
        const QString heard =
            value != nullptr ? value->currentValue().toString() : face->text(QAccessible::Value);
        EXPECT_EQ(heard, c.value) << c.control;
    }
}

using UpdaterWindow = zeltest::WithPrivateRuntimeDir;

TEST(UpdaterView, StartedMinimisedTheSearchBeginsWhenRestored) {
    CZELUpdaterDoc doc;
    CMainFrame frame(doc);
    int searches = 0;
    frame.GetActiveView()->SetSearchStep([&] {
        ++searches;
        return 0U;
    });
    frame.GetActiveView()->OnInitialUpdate();
    frame.showMinimized();
    QTest::qWait(50);
    frame.repaint();
    QTest::qWait(20);
    EXPECT_EQ(searches, 0);
    frame.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_FALSE(frame.isMinimized());
    frame.repaint(); // the paint that restoring brings
    QTest::qWait(20);
    EXPECT_EQ(searches, 1);
}

TEST_F(UpdaterWindow, CloseRequestsWaitForTheSequenceButNotAfterNothingWasFound) {
    CZELUpdaterApp app({});
    bool visibleAfterClose = false;
    CMainFrame* frame = nullptr;
    app.SetSearchStep([&] {
        // A close request while the sequence runs is dropped.
        frame->close();
        visibleAfterClose = frame->isVisible();
        return 0U;
    });
    ASSERT_TRUE(app.InitInstance());
    frame = app.GetMainWnd();
    QTest::qWait(50);
    EXPECT_TRUE(frame->GetActiveView()->IsSequenceStarted());
    EXPECT_TRUE(visibleAfterClose);
    // Nothing found: the window stays open and closes at once when asked.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(app.ExitInstance(), 0);
}

} // namespace
