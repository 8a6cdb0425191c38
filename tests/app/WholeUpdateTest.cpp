// The whole update in-process: the real application, frame, view, search dialog, finder,
// transfer and HTTP client against the simulated unit on host A.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/Commands.h"
#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/InstanceLock.h"
#include "support/Fixtures.h"
#include "support/HostFirewall.h"
#include "support/IpCommand.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::InstanceLock;
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kBlock = UpdateImage::kBlockPayloadSize;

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
    QString Status() const {
        return m_frame->findChild<QLineEdit*>(QStringLiteral("transferStatusEdit"))->text();
    }
    QAction* Action(const char* name) const {
        return m_frame->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Ends the program as main does and checks that the lock is free again.
    void ExpectEndsAndReleasesTheLock() {
        EXPECT_EQ(m_app.ExitInstance(), 0);
        EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, InstanceLock::Outcome::Acquired);
    }
    bool UnitSaid(const std::string& text, std::chrono::milliseconds wait = 5s) {
        return m_unit->Said(text, wait);
    }
    // The simulated unit on host A, on an older version, answering as `options` say.
    void StartUnit(std::vector<std::string> options = {}) {
        options.insert(options.begin(), zeltest::kOlderUnit);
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
    // The test network has two interfaces to search, the unit's LAN and an empty one ahead
    // of it; a third is a link with a network of its own, where nothing answers.
    std::optional<zeltest::VethLink> third;
    if (interfaces == 3) {
        third.emplace("ztdum0", "10.78.0.1/24");
        ASSERT_TRUE(third->Made());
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
                         ::testing::Values(NoUnitCase{2, 250, "RealTime2"},
                                           NoUnitCase{3, 250, "RealTime3"},
                                           NoUnitCase{2, 10, "Scaled2"},
                                           NoUnitCase{3, 10, "Scaled3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the unit has logged the request for block `block`, posts a call of `handler` to
// `target`'s thread `count` times, `period` apart, as another program's or the desktop's
// messages arrive; each call gets the moment the unit logged the request and the moment
// it was posted. Stops early when told; what it posted is handled by then, as the
// handler refers to the test's state. Made and stopped on the target's thread.
class PostsDuringBlock {
public:
    using Handler = std::function<void(Clock::time_point requested, Clock::time_point posted)>;

    PostsDuringBlock(zeltest::SimulatedUnit& unit, int block, QObject* target, Handler handler,
                     int count, std::chrono::milliseconds period)
        : m_target(target),
          m_thread([&unit, block, target, handler = std::move(handler), count, period, this] {
              if (!unit.Said("block=" + std::to_string(block) + " verdict=", 60s)) {
                  return;
              }
              const Clock::time_point requested = Clock::now();
              for (int i = 0; i < count && !m_stop.load(std::memory_order_acquire); ++i) {
                  std::this_thread::sleep_for(period);
                  const Clock::time_point posted = Clock::now();
                  QMetaObject::invokeMethod(
                      target, [handler, requested, posted] { handler(requested, posted); },
                      Qt::QueuedConnection);
              }
          }) {}
    ~PostsDuringBlock() { Stop(); }
    Q_DISABLE_COPY_MOVE(PostsDuringBlock)

    void Stop() {
        m_stop.store(true, std::memory_order_release);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        QCoreApplication::sendPostedEvents(m_target, QEvent::MetaCall);
    }

private:
    QObject* m_target;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Counts the paints that reach a widget, with their moments.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<Clock::time_point> paints;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            paints.push_back(Clock::now());
        }
        return false;
    }
};

std::size_t RequestsForBlock(const std::vector<zeltest::SimEvent>& requests, int block) {
    return static_cast<std::size_t>(
        std::ranges::count_if(requests, [block](const zeltest::SimEvent& r) {
            return r["block"] == std::to_string(block);
        }));
}

struct HungBlockCase {
    const char* name;
    std::optional<http::HttpTiming> timing; // the real one when empty
};

void PrintTo(const HungBlockCase& c, std::ostream* os) {
    *os << c.name;
}

class HungBlock : public WholeUpdate, public ::testing::WithParamInterface<HungBlockCase> {};

// Block 3 hangs until the watchdog gives the attempt up. Meanwhile the window goes on as
// between blocks: what is posted to it is handled within 250 ms, it repaints, and it
// still refuses to close and takes no accelerator.
TEST_P(HungBlock, TheWindowAnswersAndPaintsWhileTheUnitKeepsItWaiting) {
    const http::HttpTiming timing = GetParam().timing.value_or(http::HttpTiming{});
    if (GetParam().timing) {
        m_app.SetHttpTiming(timing);
    }
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", "3:hang=1"}));
    zeltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(m_app.InitInstance());
    m_frame = m_app.GetMainWnd();
    CZELUpdaterView* view = m_frame->GetActiveView();
    const CZELUpdaterDoc& doc = *m_app.GetDocument();
    PaintLog paintLog(view);

    struct Sample {
        std::chrono::microseconds latency;
        bool inHang; // posted and handled while the hung attempt still waited
    };
    std::vector<Sample> samples;
    bool acted = false;
    bool closed = true;
    bool visibleAfterClose = false;
    int initialUpdatesBefore = -1;
    int initialUpdatesAfter = -1;
    std::optional<Clock::time_point> updateAsked;
    Clock::time_point hangEnds{};
    // A margin before the watchdog's end for what counts as inside the hang.
    const auto margin = timing.watchdog / 10;
    const int count = static_cast<int>((timing.watchdog + timing.pause + 1s) / 100ms);
    PostsDuringBlock posts(
        *m_unit, 3, m_frame,
        [&](Clock::time_point requested, Clock::time_point posted) {
            const Clock::time_point handled = Clock::now();
            hangEnds = requested + timing.watchdog - margin;
            const bool inHang = handled < hangEnds && CZELUpdaterDoc::IsTransferBusy() &&
                                doc.GetSentBytes() == 3 * kBlock;
            samples.push_back(
                {std::chrono::duration_cast<std::chrono::microseconds>(handled - posted), inHang});
            if (!inHang || acted) {
                return;
            }
            acted = true;
            closed = m_frame->close();
            m_frame->findChild<QAction*>(QStringLiteral("actionExit"))->trigger();
            visibleAfterClose = m_frame->isVisible();
            initialUpdatesBefore = view->InitialUpdateCount();
            const auto ctrlN = QKeyCombination(Qt::CTRL | Qt::Key_N).toCombined();
            m_frame->findChild<QAction*>(QStringLiteral("accelerator%1").arg(ctrlN))->trigger();
            initialUpdatesAfter = view->InitialUpdateCount();
            updateAsked = Clock::now();
            view->update();
        },
        count, 100ms);
    const auto limit = 4 * (timing.watchdog + timing.pause) + 30s;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_frame->isVisible(); },
                                static_cast<int>(std::chrono::milliseconds(limit).count())));
    posts.Stop();

    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    EXPECT_EQ(RequestsForBlock(m_unit->StopAndCollect("http-request"), 3), 2U)
        << "the hung attempt and the one after it";

    ASSERT_TRUE(acted) << "nothing posted was handled while block 3 hung";
    EXPECT_FALSE(closed);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(initialUpdatesAfter, initialUpdatesBefore) << "Ctrl+N acted during the transfer";
    ASSERT_TRUE(updateAsked.has_value());
    EXPECT_TRUE(std::ranges::any_of(paintLog.paints, [&](Clock::time_point t) {
        return t > *updateAsked && t < hangEnds;
    })) << "the view did not repaint while the block hung";

    const auto inHang = std::ranges::count_if(samples, [](const Sample& s) { return s.inHang; });
    EXPECT_GE(inHang, count / 4) << "few posts handled while the block hung";
    std::vector<std::chrono::microseconds> latencies;
    for (const Sample& s : samples) {
        latencies.push_back(s.latency);
        EXPECT_LT(s.latency, 250ms) << (s.inHang ? "during the hang" : "around it");
    }
    ASSERT_FALSE(latencies.empty());
    std::ranges::sort(latencies);
    std::cout << "handling of posted calls, " << latencies.size() << " (" << inHang
              << " during the hung attempt): median " << latencies[latencies.size() / 2].count()
              << " us, 95th percentile " << latencies[latencies.size() * 95 / 100].count()
              << " us, longest " << latencies.back().count() << " us\n";
    ExpectEndsAndReleasesTheLock();
}

// Once the unit has logged the request for block `block`, posts `handler` to `target`'s
// thread once, then notes when the unit logs the request for the next block. Made and
// waited for on the target's thread.
class ActsDuringBlock {
public:
    ActsDuringBlock(zeltest::SimulatedUnit& unit, int block, QObject* target,
                    std::function<void()> handler)
        : m_thread([&unit, block, target, handler = std::move(handler), this] {
              const auto asked = [](int n) { return "block=" + std::to_string(n) + " verdict="; };
              if (!unit.Said(asked(block), 60s)) {
                  return;
              }
              QMetaObject::invokeMethod(target, handler, Qt::QueuedConnection);
              if (unit.Said(asked(block + 1), 60s)) {
                  m_next = Clock::now();
              }
          }) {}
    ~ActsDuringBlock() { Join(); }
    Q_DISABLE_COPY_MOVE(ActsDuringBlock)

    // When the next block was asked for, once the thread has ended; nothing if it never was.
    std::optional<Clock::time_point> NextRequested() {
        Join();
        return m_next;
    }

private:
    void Join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::optional<Clock::time_point> m_next;
    std::thread m_thread;
};

// Against a unit that takes 200 ms per answer, while block 3 waits for its answer: Help >
// About, File > Exit and the search again are off and open nothing, however they are
// asked for; a dropped
// file is refused; Ctrl+N does nothing; the close box is refused and the status line
// says so for a while. None of it holds the next block back for longer than the unit's
// own answer; the transfer goes on to its end.
TEST_F(WholeUpdate, DuringTheTransferNothingOpensAWindowOrHoldsABlock) {
    constexpr auto kAnswer = 200ms;
    ASSERT_NO_FATAL_FAILURE(
        StartUnit({"--http-script", "*:delay=" + std::to_string(kAnswer.count())}));
    QString statusAtBox;
    bool aboutOnAtBox = true;
    zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
        statusAtBox = Status();
        aboutOnAtBox = Action("actionAbout")->isEnabled();
    });
    ASSERT_TRUE(m_app.InitInstance());
    m_frame = m_app.GetMainWnd();
    CZELUpdaterView* view = m_frame->GetActiveView();
    const CZELUpdaterDoc& doc = *m_app.GetDocument();

    // Whatever opens now would hold the transfer: each is named and closed after 5 s.
    QStringList modalsSeen;
    QTimer closer;
    closer.setInterval(5s);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalsSeen << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    struct {
        bool handled = false;
        Clock::time_point at;
        std::uint32_t sent = 0;
        QString status;
        bool aboutOn = true;
        bool exitOn = true;
        bool findOn = true;
        bool dragTaken = true;
        bool dropTaken = true;
        bool closed = true;
        QString statusAfterClose;
        int initialUpdatesBefore = -1;
        int initialUpdatesAfter = -1;
    } seen;
    ActsDuringBlock acts(*m_unit, 3, m_frame, [&] {
        seen.handled = true;
        seen.at = Clock::now();
        seen.sent = doc.GetSentBytes();
        seen.status = Status();
        seen.aboutOn = Action("actionAbout")->isEnabled();
        seen.exitOn = Action("actionExit")->isEnabled();
        seen.findOn = Action("actionFindAndUpdate")->isEnabled();
        seen.initialUpdatesBefore = view->InitialUpdateCount();
        closer.start();
        Action("actionAbout")->trigger();
        Action("actionExit")->trigger();
        // A search again asked for all the same: no search dialog over the transfer.
        view->SearchAgain();
        m_frame->OnCommand(ID_APP_ABOUT);
        // Help by its letter, then the About item's.
        QTest::keyClick(m_frame, Qt::Key_H, Qt::AltModifier);
        if (auto* help = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QTest::keyClick(help, Qt::Key_A);
        }
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
        }
        // A file that does not exist: one taken would bring a box that says so.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(m_runtime.filePath(QStringLiteral("none.DAT")))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame, &enter);
        seen.dragTaken = enter.isAccepted();
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame, &drop);
        seen.dropTaken = drop.isAccepted();
        const auto ctrlN = QKeyCombination(Qt::CTRL | Qt::Key_N).toCombined();
        m_frame->findChild<QAction*>(QStringLiteral("accelerator%1").arg(ctrlN))->trigger();
        seen.initialUpdatesAfter = view->InitialUpdateCount();
        seen.closed = m_frame->close();
        seen.statusAfterClose = Status();
    });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_frame->isVisible(); }, 60000));
    const std::optional<Clock::time_point> next = acts.NextRequested();

    ASSERT_TRUE(seen.handled);
    EXPECT_EQ(seen.sent, 3 * kBlock) << "not while block 3 waited";
    EXPECT_EQ(seen.status, QStringLiteral("ブロック 4/32　電源を切らないでください"));
    EXPECT_FALSE(seen.aboutOn);
    EXPECT_FALSE(seen.exitOn);
    EXPECT_FALSE(seen.findOn);
    closer.stop();
    EXPECT_TRUE(modalsSeen.isEmpty()) << modalsSeen.join(u' ').toStdString() << " opened";
    EXPECT_FALSE(seen.dragTaken);
    EXPECT_FALSE(seen.dropTaken);
    EXPECT_EQ(seen.initialUpdatesAfter, seen.initialUpdatesBefore);
    EXPECT_FALSE(seen.closed);
    EXPECT_EQ(seen.statusAfterClose, QStringLiteral("アップデート中は閉じられません。"));
    ASSERT_TRUE(next.has_value()) << "block 4 was never sent";
    // What remained of block 3's answer, and the slack of a loaded test machine; a window
    // opened over the transfer would have held it for the closer's 5 s.
    std::cout << "block 4 asked for "
              << std::chrono::duration_cast<std::chrono::milliseconds>(*next - seen.at).count()
              << " ms after the commands\n";
    EXPECT_LT(*next - seen.at, kAnswer + 1s);

    // The outcome's box alone; by then the refusal's note has gone and the commands are on.
    ASSERT_EQ(boxes.Calls().size(), 1U) << boxes.Calls().back().text.toStdString();
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_EQ(statusAtBox, QStringLiteral("ブロック 32/32"));
    EXPECT_FALSE(aboutOnAtBox) << "on while the sequence still runs";
    EXPECT_TRUE(Action("actionAbout")->isEnabled());
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    ExpectEndsAndReleasesTheLock();
}

http::HttpTiming ScaledHangTiming() {
    http::HttpTiming timing;
    timing.watchdog = 2s;
    return timing;
}

INSTANTIATE_TEST_SUITE_P(Timing, HungBlock,
                         ::testing::Values(HungBlockCase{"Scaled", ScaledHangTiming()},
                                           HungBlockCase{"RealTime", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StallInRequestCase {
    const char* name;
    const char* script;
    std::size_t block3Requests;
};

void PrintTo(const StallInRequestCase& c, std::ostream* os) {
    *os << c.name;
}

class StallDuringARequest : public WholeUpdate,
                            public ::testing::WithParamInterface<StallInRequestCase> {};

// The window's thread is held while block 3 waits for its answer (a loaded machine, a slow
// display), past the watchdog's end. When it comes back the watchdog judges as it would
// have: an answer that came in time counts; a hang is given up and the block sent again.
TEST_P(StallDuringARequest, TheWatchdogJudgesWhenTheWindowComesBack) {
    const http::HttpTiming timing = ScaledHangTiming();
    m_app.SetHttpTiming(timing);
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", GetParam().script}));
    zeltest::MessageBoxRecorder boxes;
    ASSERT_TRUE(m_app.InitInstance());
    m_frame = m_app.GetMainWnd();
    const CZELUpdaterDoc& doc = *m_app.GetDocument();
    bool stalled = false;
    std::uint32_t sentWhenStalled = 0;
    std::uint32_t sentWhenBack = 0;
    Clock::time_point requestedAt{};
    Clock::time_point stalledAt{};
    Clock::time_point backAt{};
    PostsDuringBlock posts(
        *m_unit, 3, m_frame,
        [&](Clock::time_point requested, Clock::time_point /*posted*/) {
            stalled = true;
            stalledAt = Clock::now();
            requestedAt = requested;
            sentWhenStalled = doc.GetSentBytes();
            std::this_thread::sleep_for(timing.watchdog + 1s);
            sentWhenBack = doc.GetSentBytes();
            backAt = Clock::now();
        },
        1, 200ms);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_frame->isVisible(); }, 60000));
    posts.Stop();
    ASSERT_TRUE(stalled);
    // Posted 200 ms after the request: held while block 3 still waited for its answer.
    EXPECT_LT(stalledAt - requestedAt, 500ms);
    EXPECT_EQ(sentWhenStalled, 3 * kBlock);
    EXPECT_EQ(sentWhenBack, 3 * kBlock);
    EXPECT_GT(backAt - requestedAt, timing.watchdog);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    EXPECT_EQ(RequestsForBlock(m_unit->StopAndCollect("http-request"), 3),
              GetParam().block3Requests);
    ExpectEndsAndReleasesTheLock();
}

INSTANTIATE_TEST_SUITE_P(Block3, StallDuringARequest,
                         ::testing::Values(StallInRequestCase{"AnsweredInTime", "3:delay=700", 1},
                                           StallInRequestCase{"Hung", "3:hang=1", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever proxy the environment names, the program sends to the unit it found: a proxy
// on host B, answering everything, sees nothing.
TEST_F(WholeUpdate, AProxyInTheEnvironmentIsNotUsed) {
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    zeltest::SimulatedUnit proxy({"--no-udp", "--http-script", "*:status=200"},
                                 zeltest::UnitHost::B);
    ASSERT_TRUE(proxy.Ready());
    const std::string proxyUrl = "http://" + zeltest::HostAddress(zeltest::UnitHost::B) + ":80/";
    for (const char* variable : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
        ::setenv(variable, proxyUrl.c_str(), 1);
    }
    zeltest::MessageBoxRecorder boxes;
    const bool closed = RunUntilClosed(60s);
    for (const char* variable : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(variable);
    }
    ASSERT_TRUE(closed);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("アップデートを完了しました。"));
    EXPECT_TRUE(UnitSaid("http-payload blocks=32 sha256=" + zeltest::EmbeddedPayloadSha256()));
    EXPECT_TRUE(proxy.StopAndCollect("http-request").empty());
    ExpectEndsAndReleasesTheLock();
}

} // namespace
