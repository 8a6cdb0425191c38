#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/widgets/ProgressPosition.h"
#include "support/CannedClient.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QBackingStore>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kFirmware = QStringLiteral("ZEL-K720T  Ver.1.30");

QProgressBar* Bar(const QWidget& w) {
    return w.findChild<QProgressBar*>(QStringLiteral("progressBar"));
}
QLineEdit* FirmwareField(const QWidget& w) {
    return w.findChild<QLineEdit*>(QStringLiteral("firmwareEdit"));
}

// Gives `field` a text without asking for a paint, as if the form had not been drawn since:
// only the form's own drawing, from the document, puts the document's text back.
void SetTextUnpainted(QLineEdit& field, const QString& text) {
    const bool updatesOff = field.testAttribute(Qt::WA_UpdatesDisabled);
    field.setAttribute(Qt::WA_UpdatesDisabled, true);
    field.setText(text);
    field.setAttribute(Qt::WA_UpdatesDisabled, updatesOff);
}

// Lets every event that is already due run, paints included.
void RunPendingEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A view on its own, shown and past its first paint, whose search found nothing.
class IdleView : public ::testing::Test {
protected:
    void SetUp() override {
        m_view.SetSearchStep([] { return 0U; });
        m_view.OnInitialUpdate();
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return m_view.IsSequenceStarted() && !m_view.IsSequenceRunning(); }));
    }

    CZELUpdaterDoc m_doc;
    CZELUpdaterView m_view{m_doc, nullptr};
};

TEST(UpdaterView, SequenceStartsOnceOnTheFirstPaint) {
    CZELUpdaterDoc doc;
    CZELUpdaterView view(doc, nullptr);
    int searches = 0;
    view.SetSearchStep([&] {
        ++searches;
        // Paints while the search runs go on to drawing, not to a second sequence.
        view.repaint();
        RunPendingEvents();
        return 0U;
    });
    view.OnInitialUpdate();
    RunPendingEvents();
    EXPECT_EQ(searches, 0) << "no paint yet";
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches == 1 && !view.IsSequenceRunning(); }));
    for (int i = 0; i < 5; ++i) {
        view.repaint();
        RunPendingEvents();
    }
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(view.IsSequenceStarted());
    EXPECT_FALSE(view.IsSequenceRunning());
    // Address 0: the field stays empty and the bar at 0.
    EXPECT_TRUE(view.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text().isEmpty());
    EXPECT_EQ(Bar(view)->value(), 0);
    EXPECT_EQ(Bar(view)->maximum(), 655360);
}

// A refresh paints the bar alone and leaves the rest of the form as it is; the next paint
// of the view draws the form from the document again (the refresh left no paint to be
// skipped).
TEST_F(IdleView, PaintAfterRefreshSkipsOnceThenDrawsFromTheDocument) {
    CZELUpdaterView& view = m_view;
    QLineEdit* firmware = FirmwareField(view);
    ASSERT_EQ(firmware->text(), kFirmware);

    // The field and the bar out of step with the document, and nothing to paint yet.
    SetTextUnpainted(*firmware, QStringLiteral("stale"));
    platform::SetProgressPosition(*Bar(view), 1234);
    // The refresh moves the bar back to the document's count and paints it, and only it.
    view.RefreshProgress();
    EXPECT_EQ(Bar(view)->value(), 0);
    EXPECT_EQ(firmware->text(), QStringLiteral("stale"));

    // The next paint draws the form from the document.
    view.repaint();
    EXPECT_EQ(firmware->text(), kFirmware);
    EXPECT_EQ(Bar(view)->value(), 0);

    // So does any paint without a refresh before it.
    SetTextUnpainted(*firmware, QStringLiteral("stale"));
    platform::SetProgressPosition(*Bar(view), 1234);
    view.repaint();
    EXPECT_EQ(firmware->text(), kFirmware);
    EXPECT_EQ(Bar(view)->value(), 0);
}

TEST_F(IdleView, PaintsWithTheFailureBoxUpMoveTheBarWithoutPaintingItWithinThePaint) {
    CZELUpdaterView& view = m_view;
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
    RunPendingEvents();
    EXPECT_EQ(Bar(view)->value(), 102400);
}

// The bar as the window's backing store holds it, which is what the screen shows.
QImage BarOnScreen(const CZELUpdaterView& view) {
    const auto* store = dynamic_cast<const QImage*>(view.backingStore()->paintDevice());
    if (store == nullptr) {
        return {};
    }
    return store->copy(Bar(view)->geometry()).convertToFormat(QImage::Format_RGB32);
}

// A bar like the view's, at `value`, painted whole on a background of its own: what the
// view's bar at `value` must look like.
QImage FreshBar(const CZELUpdaterView& view, int value) {
    const QProgressBar& shown = *Bar(view);
    QWidget ground;
    ground.setPalette(view.palette());
    ground.setFont(view.font());
    ground.setAutoFillBackground(true);
    ground.resize(shown.size());
    QProgressBar bar(&ground);
    bar.setGeometry(QRect(QPoint(0, 0), shown.size()));
    bar.setTextVisible(shown.isTextVisible());
    bar.setRange(shown.minimum(), shown.maximum());
    bar.setValue(value);
    return ground.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Transfers that end at different places, forwards and back again. When the result is
// shown the screen holds the bar at the position of the last refresh, painted as a whole
// bar at that position would be: no part of an earlier position is left. A refresh after
// block n shows the bytes accepted before it, n * 20480; after the last block, all 655360.
TEST_F(IdleView, EachRefreshPaintsOnlyWhatChangedAndLeavesNothingStale) {
    CZELUpdaterView& view = m_view;
    const struct {
        int accepted;
        int shown;
    } cases[] = {{32, 655360}, {5, 81920}, {17, 327680}, {1, 0}, {32, 655360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accepted);
        QImage onScreen;
        QImage fresh;
        QString fieldAfterPaint;
        const zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
            onScreen = BarOnScreen(view);
            fresh = FreshBar(view, c.shown);
            // A paint now draws the form from the document: the refreshes left no paint
            // to be skipped.
            SetTextUnpainted(*FirmwareField(view), QStringLiteral("stale"));
            view.repaint();
            fieldAfterPaint = FirmwareField(view)->text();
        });
        zeltest::CannedClient client(c.accepted);
        m_doc.SendImage(0x0A4D0002U, client);
        ASSERT_FALSE(onScreen.isNull()) << "the offscreen platform keeps the window in an image";
        ASSERT_EQ(onScreen.size(), fresh.size());
        EXPECT_TRUE(onScreen == fresh)
            << "the screen's bar differs from a whole bar at " << c.shown;
        EXPECT_EQ(fieldAfterPaint, kFirmware);
        RunPendingEvents();
    }
}

TEST(UpdaterView, AScreenReaderHearsTheFirmwareTheAddressAndTheProgress) {
    CZELUpdaterDoc doc;
    CZELUpdaterView view(doc, nullptr);
    view.SetSearchStep([] { return 0U; });
    view.OnInitialUpdate();
    view.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(QStringLiteral("10.77.0.2"));
    view.findChild<QLineEdit*>(QStringLiteral("unitVersionEdit"))
        ->setText(QStringLiteral("Ver.1.20 → Ver.1.30"));
    view.findChild<QLineEdit*>(QStringLiteral("transferStatusEdit"))
        ->setText(QStringLiteral("ブロック 2/32"));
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
        {"unitVersionEdit", "親機のファームウェアのバージョン",
         "親機が今動かしているバージョンと、アップデート後のバージョン。親機が見つかるまでは空です"
         "。",
         QStringLiteral("Ver.1.20 → Ver.1.30")},
        {"transferStatusEdit", "アップデートの状況",
         "送信中のブロックと注意。アップデートが始まるまでは空です。",
         QStringLiteral("ブロック 2/32")},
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

QString StatusLine(const QWidget& view) {
    return view.findChild<QLineEdit*>(QStringLiteral("transferStatusEdit"))->text();
}

// The status line under the bar: empty until a transfer begins; while blocks go out, the
// block on its way and the warning; after the end the block it ended at, without the
// warning. Each transfer runs through a client that answers at once, each block a display
// frame after the one before, so that every move of the bar is painted with its line.
TEST_F(IdleView, TheStatusLineTellsTheBlockAndWarnsWhileBlocksGoOut) {
    CZELUpdaterView& view = m_view;
    auto now = std::chrono::steady_clock::now();
    view.SetFrameClock([&now] { return now; });
    EXPECT_TRUE(StatusLine(view).isEmpty());
    const struct {
        int accepted;
        const char* atBlock0;
        const char* atBlock3;
        const char* atTheEnd;
    } cases[] = {
        {32, "ブロック 1/32　電源を切らないでください", "ブロック 3/32　電源を切らないでください",
         "ブロック 32/32"},
        // Block 5, the sixth, refused: where the transfer stopped.
        {5, "ブロック 1/32　電源を切らないでください", "ブロック 3/32　電源を切らないでください",
         "ブロック 6/32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accepted);
        QString atBlock0;
        QString atBlock3;
        QString atTheEnd;
        zeltest::CannedClient client(c.accepted);
        client.OnRequest([&](const zeltest::CannedClient::Asked& asked) {
            now += ProgressPacer::kFrame;
            if (asked.block == 0) {
                atBlock0 = StatusLine(view);
            } else if (asked.block == 3) {
                atBlock3 = StatusLine(view);
            }
        });
        const zeltest::MessageBoxRecorder boxes(
            [&](const platform::MessageBoxCall&) { atTheEnd = StatusLine(view); });
        m_doc.SendImage(0x0A4D0002U, client);
        EXPECT_EQ(atBlock0, QString::fromUtf8(c.atBlock0));
        EXPECT_EQ(atBlock3, QString::fromUtf8(c.atBlock3));
        EXPECT_EQ(atTheEnd, QString::fromUtf8(c.atTheEnd));
        RunPendingEvents();
    }
}

// A refused close request is said on the status line for a few seconds; then the line
// says what it said before.
TEST_F(IdleView, ARefusedCloseIsSaidForAFewSecondsThenTheLineIsBack) {
    CZELUpdaterView& view = m_view;
    // A display frame per block: the line is set with every move of the bar.
    auto now = std::chrono::steady_clock::now();
    view.SetFrameClock([&now] { return now; });
    QElapsedTimer shown;
    QString said;
    QString before;
    bool back = false;
    zeltest::CannedClient client(32);
    client.OnRequest([&](const zeltest::CannedClient::Asked& asked) {
        now += ProgressPacer::kFrame;
        if (asked.block != 7) {
            return;
        }
        before = StatusLine(view);
        shown.start();
        view.ShowCloseRefused();
        said = StatusLine(view);
        // The transfer waits here: the note goes while it does, the block is still the same.
        back =
            QTest::qWaitFor([&] { return StatusLine(view) != said; },
                            static_cast<int>(CZELUpdaterView::kCloseRefusedShown.count()) + 2000);
    });
    const zeltest::MessageBoxRecorder boxes;
    m_doc.SendImage(0x0A4D0002U, client);
    EXPECT_EQ(said, QStringLiteral("アップデート中は閉じられません。"));
    ASSERT_TRUE(back) << "the note stayed";
    EXPECT_GE(shown.elapsed(), CZELUpdaterView::kCloseRefusedShown.count() - 50);
    EXPECT_EQ(before, QStringLiteral("ブロック 7/32　電源を切らないでください"));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMinimized(); }));
    frame.repaint();
    RunPendingEvents();
    EXPECT_EQ(searches, 0);
    frame.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_FALSE(frame.isMinimized());
    frame.repaint(); // the paint that restoring brings
    EXPECT_TRUE(QTest::qWaitFor([&] { return searches == 1; }));
    RunPendingEvents();
    EXPECT_EQ(searches, 1);
}

// While the sequence runs the window cannot close (and says so), takes no dropped file,
// and About and Exit are off; once nothing was found, all of it is back.
TEST_F(UpdaterWindow, CloseRequestsWaitForTheSequenceButNotAfterNothingWasFound) {
    CZELUpdaterApp app({});
    bool visibleAfterClose = false;
    QString statusAfterClose;
    bool aboutOn = true;
    bool exitOn = true;
    CMainFrame* frame = nullptr;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(m_runtime.filePath(QStringLiteral("dropped.DAT")))});
    const auto dragTaken = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &enter);
        return enter.isAccepted();
    };
    bool dragTakenWhileRunning = true;
    app.SetSearchStep([&] {
        // A close request while the sequence runs is dropped.
        frame->close();
        visibleAfterClose = frame->isVisible();
        statusAfterClose = StatusLine(*frame->GetActiveView());
        aboutOn = frame->findChild<QAction*>(QStringLiteral("actionAbout"))->isEnabled();
        exitOn = frame->findChild<QAction*>(QStringLiteral("actionExit"))->isEnabled();
        dragTakenWhileRunning = dragTaken();
        return 0U;
    });
    ASSERT_TRUE(app.InitInstance());
    frame = app.GetMainWnd();
    const CZELUpdaterView* view = frame->GetActiveView();
    ASSERT_TRUE(QTest::qWaitFor(
        [view] { return view->IsSequenceStarted() && !view->IsSequenceRunning(); }));
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(statusAfterClose, QStringLiteral("アップデート中は閉じられません。"));
    EXPECT_FALSE(aboutOn);
    EXPECT_FALSE(exitOn);
    EXPECT_FALSE(dragTakenWhileRunning);
    // Nothing found: the commands are back, a dropped file is taken, and the window closes
    // at once when asked.
    EXPECT_TRUE(frame->findChild<QAction*>(QStringLiteral("actionAbout"))->isEnabled());
    EXPECT_TRUE(frame->findChild<QAction*>(QStringLiteral("actionExit"))->isEnabled());
    EXPECT_TRUE(dragTaken());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(app.ExitInstance(), 0);
}

} // namespace
