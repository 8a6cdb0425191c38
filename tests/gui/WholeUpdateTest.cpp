// The whole update in-process: the real application, frame, view, search dialog, finder,
// transfer and HTTP client against the simulated unit on host A.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/InstanceLock.h"
#include "support/Fixtures.h"
#include "support/HostFirewall.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "view/CZELUpdaterView.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::InstanceLock;

QWidget* SearchDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->objectName() == QLatin1String("searchDialog") ? modal
                                                                                    : nullptr;
}

class WholeUpdate : public zeltest::WithPrivateRuntimeDir {
protected:
    // Starts the program and waits until its window has closed by itself, or `limit`.
    bool RunUntilClosed(std::chrono::milliseconds limit) {
        if (!m_app.InitInstance()) {
            ADD_FAILURE() << "the program did not start";
            return false;
        }
        m_frame = m_app.GetMainWnd();
        return QTest::qWaitFor([this] { return !m_frame->isVisible(); }, limit.count());
    }
    QProgressBar* Bar() const {
        return m_frame->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    }
    QString Address() const {
        return m_frame->findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text();
    }
    // Ends the program as main does and checks that the lock is free again.
    void ExpectEndsAndReleasesTheLock() {
        EXPECT_EQ(m_app.ExitInstance(), 0);
        EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, InstanceLock::Outcome::Acquired);
    }
    bool UnitSaid(const std::string& text, std::chrono::milliseconds wait = 5s) {
        return m_unit->Said(text, wait);
    }
    // The simulated unit on host A, answering as `options` say.
    void StartUnit(const std::vector<std::string>& options = {}) {
        m_unit = std::make_unique<zeltest::SimulatedUnit>(options);
        ASSERT_TRUE(m_unit->Ready());
    }

    QTemporaryDir m_runtime;
    std::unique_ptr<zeltest::SimulatedUnit> m_unit;
    CZELUpdaterApp m_app{QStringList{}};
    CMainFrame* m_frame = nullptr;
};

TEST_F(WholeUpdate, SuccessSendsThePayloadFillsTheBarAndCloses) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    int bar = -1;
    bool busy = true;
    QString address;
    zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
        bar = Bar()->value();
        busy = CZELUpdaterDoc::IsTransferBusy();
        address = Address();
    });
    ASSERT_TRUE(RunUntilClosed(60s));
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("アップデート完了"));
    EXPECT_EQ(boxes.Calls()[0].style, platform::MB_OK);
    EXPECT_EQ(bar, 655360);
    EXPECT_FALSE(busy);
    EXPECT_EQ(address, QStringLiteral("10.77.0.2"));
    EXPECT_EQ(m_app.GetDocument()->GetSentBytes(), 655360U);
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    ExpectEndsAndReleasesTheLock();
}

TEST_F(WholeUpdate, RefusedBlockFiveShowsTheFailureAndCloses) {
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", "5:status=500"}));
    zeltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(RunUntilClosed(60s));
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text,
              QStringLiteral("アップデートできませんでした。\r\nStatus = 500"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("アップデート失敗"));
    EXPECT_EQ(boxes.Calls()[0].style, platform::MB_ICONWARNING);
    EXPECT_EQ(m_app.GetDocument()->GetSentBytes(), 102400U);
    ExpectEndsAndReleasesTheLock();
}

TEST_F(WholeUpdate, CloseRequestsDuringTheUpdateAreRefused) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    int attempts = 0;
    int refused = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (m_frame == nullptr || !CZELUpdaterDoc::IsTransferBusy() || attempts >= 3) {
            return;
        }
        // Between blocks: the close box (a close event), File > Exit, a posted close.
        ++attempts;
        if (attempts == 1) {
            m_frame->close();
        } else if (attempts == 2) {
            m_frame->findChild<QAction*>(QStringLiteral("actionExit"))->trigger();
        } else {
            QMetaObject::invokeMethod(m_frame, &QWidget::close, Qt::QueuedConnection);
            QCoreApplication::sendPostedEvents();
        }
        refused += m_frame->isVisible() ? 1 : 0;
    });
    poll.start(1);
    // While the result is shown the flag is clear but the sequence still runs.
    bool visibleAfterCloseUnderTheBox = false;
    zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
        m_frame->close();
        visibleAfterCloseUnderTheBox = m_frame->isVisible();
    });
    ASSERT_TRUE(RunUntilClosed(60s));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(refused, 3);
    EXPECT_TRUE(visibleAfterCloseUnderTheBox);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("アップデート完了"));
    ExpectEndsAndReleasesTheLock();
}

TEST_F(WholeUpdate, AboutBoxBetweenBlocksHoldsTheTransferUntilClosed) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    bool opened = false;
    std::uint32_t sentWhenOpened = 0;
    std::uint32_t sentWhenClosing = 1;
    QString aboutTitle;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (opened || m_frame == nullptr || !CZELUpdaterDoc::IsTransferBusy() ||
            m_app.GetDocument()->GetSentBytes() == 0) {
            return;
        }
        opened = true;
        sentWhenOpened = m_app.GetDocument()->GetSentBytes();
        QTimer::singleShot(1500, [&] {
            sentWhenClosing = m_app.GetDocument()->GetSentBytes();
            if (QWidget* about = QApplication::activeModalWidget()) {
                aboutTitle = about->windowTitle();
                about->close();
            }
        });
        m_frame->findChild<QAction*>(QStringLiteral("actionAbout"))->trigger();
    });
    poll.start(1);
    zeltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(RunUntilClosed(60s));
    EXPECT_TRUE(opened);
    EXPECT_EQ(aboutTitle, QStringLiteral("バージョン情報 ZEL-K720T firmware updater"));
    EXPECT_EQ(sentWhenClosing, sentWhenOpened);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("アップデート完了"));
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    ExpectEndsAndReleasesTheLock();
}

TEST_F(WholeUpdate, CancelWhileSearchingLeavesTheWindowOpen) {
    zeltest::MessageBoxRecorder boxes;
    // The dialog runs its own modal loop: act on it from a timer.
    bool clicked = false;
    QElapsedTimer shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = SearchDialog();
        if (dialog == nullptr || clicked) {
            return;
        }
        if (!shown.isValid()) {
            shown.start();
        } else if (shown.elapsed() > 300) {
            clicked = true;
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        }
    });
    poll.start(5);
    ASSERT_TRUE(m_app.InitInstance());
    m_frame = m_app.GetMainWnd();
    const CZELUpdaterView* view = m_frame->GetActiveView();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clicked && view->IsSequenceStarted() && !view->IsSequenceRunning(); }, 10000));
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(Address().isEmpty());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(m_frame->close());
    ExpectEndsAndReleasesTheLock();
}

// Behind a stateful host firewall nothing answers the search: a device on host B that
// never answers, and the unit on host A switched on only once the dialog has given up.
// The user types the unit's address, whose answer to a probe sent to it the firewall lets
// in, and the update goes on as after a search that found it.
TEST_F(WholeUpdate, ATypedAddressFindsTheUnitBehindAFirewallAndTheUpdateGoesOn) {
    const zeltest::HostFirewall firewall;
    ASSERT_TRUE(firewall.Active()) << "nft could not set up the firewall";
    zeltest::SimulatedUnit silent({"--reply=silent", "--no-http"}, zeltest::UnitHost::B);
    ASSERT_TRUE(silent.Ready());
    m_app.SetSearchStep([] {
        CDlgProg dialog(1);
        dialog.SetTickPeriod(10ms);
        dialog.exec();
        return dialog.GetFoundAddress();
    });
    bool typed = false;
    QString backButton;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = SearchDialog();
        if (dialog == nullptr || typed) {
            return;
        }
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("addressField"));
        if (field == nullptr || !field->isVisible()) {
            return;
        }
        typed = true;
        backButton = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text();
        StartUnit();
        field->setText(QStringLiteral("10.77.0.2"));
        dialog->findChild<QPushButton*>(QStringLiteral("addressButton"))->click();
    });
    poll.start(5);
    QString address;
    zeltest::MessageBoxRecorder boxes(
        [&](const platform::MessageBoxCall&) { address = Address(); });
    ASSERT_TRUE(RunUntilClosed(60s));
    EXPECT_TRUE(typed);
    EXPECT_EQ(backButton, QStringLiteral("戻る"));
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_EQ(address, QStringLiteral("10.77.0.2"));
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    // The search's broadcast reached the silent device; the unit was probed at its address.
    EXPECT_FALSE(silent.Events("received").empty());
    const auto probes = m_unit->Events("received");
    EXPECT_TRUE(std::ranges::any_of(probes, [](const auto& p) { return p["to"] == "10.77.0.2"; }));
    ExpectEndsAndReleasesTheLock();
}

// A second local interface for the finder: a link with a network of its own, inside the
// private namespace, removed again however the test ends. A veth pair, as the namespace
// cannot load the dummy link type.
class DummyInterface {
public:
    DummyInterface() {
        m_made = std::system("ip link add ztdum0 type veth peer name ztdum1 && "
                             "ip addr add 10.78.0.1/24 dev ztdum0 && "
                             "ip link set ztdum1 up && ip link set ztdum0 up") == 0;
    }
    ~DummyInterface() {
        if (m_made) {
            (void)std::system("ip link del ztdum0");
        }
    }
    DummyInterface(const DummyInterface&) = delete;
    DummyInterface& operator=(const DummyInterface&) = delete;
    DummyInterface(DummyInterface&&) = delete;
    DummyInterface& operator=(DummyInterface&&) = delete;
    bool Made() const { return m_made; }

private:
    bool m_made = false;
};

// No unit answers: the not-found texts come after 28 ticks per local interface, 7 s at
// the real 250 ms tick. The scaled rows run the same sequence with a short tick.
struct NoUnitCase {
    int interfaces;
    int tickMs;
    const char* name;
};

class NoUnit : public WholeUpdate, public ::testing::WithParamInterface<NoUnitCase> {};

TEST_P(NoUnit, NotFoundAfterSevenSecondsPerInterfaceAndTheWindowStaysOpen) {
    const int interfaces = GetParam().interfaces;
    const int tickMs = GetParam().tickMs;
    if (tickMs != CDlgProg::kTickPeriod.count()) {
        m_app.SetSearchStep([tickMs] {
            CDlgProg dialog(1);
            dialog.SetTickPeriod(std::chrono::milliseconds(tickMs));
            dialog.exec();
            return dialog.GetFoundAddress();
        });
    }
    const int expected = interfaces * CDlgProg::kTicksPerInterface * tickMs;
    std::optional<DummyInterface> second;
    if (interfaces == 2) {
        second.emplace();
        ASSERT_TRUE(second->Made());
    }
    zeltest::MessageBoxRecorder boxes;
    // The dialog runs its own modal loop: watch it from a timer.
    QElapsedTimer clock;
    qint64 elapsed = -1;
    QString caption;
    QStringList lines;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = SearchDialog();
        if (dialog == nullptr || elapsed >= 0) {
            return;
        }
        if (!clock.isValid()) {
            clock.start();
        }
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        if (button->text() != QStringLiteral("戻る")) {
            return;
        }
        elapsed = clock.elapsed();
        caption = dialog->windowTitle();
        for (const char* name : {"lineLabel1", "lineLabel2", "lineLabel3"}) {
            lines << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
        }
        button->click();
    });
    poll.start(5);
    ASSERT_TRUE(m_app.InitInstance());
    m_frame = m_app.GetMainWnd();
    const CZELUpdaterView* view = m_frame->GetActiveView();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return elapsed >= 0 && view->IsSequenceStarted() && !view->IsSequenceRunning(); },
        expected + 5000));
    EXPECT_GE(elapsed, expected - expected / 20 - 50);
    EXPECT_LE(elapsed, expected + 1000);
    EXPECT_EQ(caption, QStringLiteral("親機が見つかりませんでした。"));
    EXPECT_EQ(lines,
              QStringList({
                  QStringLiteral(
                      "親機が見つかりませんでした。親機がLANに接続されているかご確認ください。"),
                  QStringLiteral("ボタンを押すと元のウィンドウに戻ります。"),
                  QStringLiteral("親機を接続したら、再度アップデートボタンを押してください。"),
              }));
    // The window stays open until the user closes it; closing ends the program.
    QTest::qWait(300);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(Address().isEmpty());
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(m_frame->close());
    ExpectEndsAndReleasesTheLock();
}

INSTANTIATE_TEST_SUITE_P(Interfaces, NoUnit,
                         ::testing::Values(NoUnitCase{1, 250, "RealTime1"},
                                           NoUnitCase{2, 250, "RealTime2"},
                                           NoUnitCase{1, 10, "Scaled1"},
                                           NoUnitCase{2, 10, "Scaled2"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
