// The progress bar between blocks: it moves at every refresh but is painted at most once
// per display frame, its final position is always on screen, and the window's events are
// let through after every block all the same.
#include "image/CZELUpdaterDoc.h"
#include "support/CannedClient.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using FrameClock = std::chrono::steady_clock;
constexpr int kBlock = 20480;
constexpr int kFull = 32 * kBlock;

QProgressBar& Bar(const QWidget& w) {
    return *w.findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

// What the bar showed at each of its paints, and when by the frame clock.
class BarPaints : public QObject {
public:
    BarPaints(QProgressBar& bar, const FrameClock::time_point& now) : m_bar(bar), m_now(now) {
        m_bar.installEventFilter(this);
    }
    ~BarPaints() override { m_bar.removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(BarPaints)

    std::vector<int> Values() const {
        std::vector<int> values;
        values.reserve(m_paints.size());
        for (const auto& paint : m_paints) {
            values.push_back(paint.first);
        }
        return values;
    }
    const std::vector<std::pair<int, FrameClock::time_point>>& All() const { return m_paints; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_paints.emplace_back(m_bar.value(), m_now);
        }
        return false;
    }

private:
    QProgressBar& m_bar;
    const FrameClock::time_point& m_now;
    std::vector<std::pair<int, FrameClock::time_point>> m_paints;
};

// The bar as the window's backing store holds it (what the screen shows), against the
// bar drawn afresh at its present value.
bool BarOnScreenIsCurrent(const QWidget& view) {
    const auto* store = dynamic_cast<const QImage*>(view.backingStore()->paintDevice());
    if (store == nullptr) {
        ADD_FAILURE() << "the offscreen platform keeps the window in an image";
        return false;
    }
    QProgressBar& bar = Bar(view);
    const QImage shown = store->copy(bar.geometry()).convertToFormat(QImage::Format_RGB32);
    const QImage fresh = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown == fresh;
}

std::vector<int> Steps(int from, int to) {
    std::vector<int> values;
    for (int v = from; v <= to; v += kBlock) {
        values.push_back(v);
    }
    return values;
}

// A view on its own, shown and past its first paint (its search found nothing), whose
// frame clock stands still unless a test moves it.
class PacedView : public ::testing::Test {
protected:
    void SetUp() override {
        m_view.SetSearchStep([] { return 0U; });
        m_view.SetFrameClock([this] { return m_now; });
        m_view.OnInitialUpdate();
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_view.IsSequenceStarted() && !m_view.IsSequenceRunning(); }));
        // Its paints so far lie a frame back: the first move of a transfer paints at once.
        QCoreApplication::processEvents();
        m_now += ProgressPacer::kFrame;
    }

    // Runs a transfer whose blocks each take `perBlock` by the frame clock, of which
    // `accepted` are accepted; `atBlock` runs with the block's number before each answer.
    void Transfer(int accepted, FrameClock::duration perBlock,
                  const std::function<void(int)>& atBlock = {}) {
        zeltest::CannedClient client(accepted);
        client.OnRequest([&](const zeltest::CannedClient::Asked& asked) {
            m_now += perBlock;
            if (atBlock) {
                atBlock(asked.block);
            }
        });
        m_doc.SendImage(0x0A4D0002U, client);
    }

    FrameClock::time_point m_now = FrameClock::time_point{} + 1h;
    CZELUpdaterDoc m_doc;
    CZELUpdaterView m_view{m_doc, nullptr};
};

// A transfer whose blocks each take `perBlock` by the frame clock, `accepted` of them
// accepted, and the bar's values at its paints before the outcome is shown. The bar
// starts at 0, so the refresh after block 0 moves nothing; the refresh after block n
// shows n * 20480, and a refused block leaves the bar where the refresh before it put it.
struct PacingCase {
    const char* name;
    int accepted;
    FrameClock::duration perBlock;
    std::vector<int> painted;
    int shownWithTheOutcome;
};

void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

class Pacing : public PacedView, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(Pacing, TheBarIsPaintedOncePerFrameAndAlwaysAtItsLastPosition) {
    const PacingCase& c = GetParam();
    const BarPaints paints(Bar(m_view), m_now);
    std::vector<int> paintedBeforeBox;
    bool currentInBox = false;
    int valueInBox = -1;
    const zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
        paintedBeforeBox = paints.Values();
        valueInBox = Bar(m_view).value();
        currentInBox = BarOnScreenIsCurrent(m_view);
    });
    Transfer(c.accepted, c.perBlock);
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(paintedBeforeBox, c.painted);
    EXPECT_EQ(valueInBox, c.shownWithTheOutcome);
    EXPECT_TRUE(currentInBox) << "the screen shows the bar's last position";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, Pacing,
    ::testing::Values(
        // Within one frame: the first move, then the full bar at once.
        PacingCase{"AllWithinOneFrame", 32, 0ms, {kBlock, kFull}, kFull},
        PacingCase{"AFramePerBlock", 32, 16ms, Steps(kBlock, kFull), kFull},
        // The position a refused block leaves is painted before the outcome is shown.
        PacingCase{"Block5RefusedWithinOneFrame", 5, 0ms, {kBlock, 4 * kBlock}, 4 * kBlock},
        PacingCase{"Block5RefusedAFramePerBlock", 5, 16ms, Steps(kBlock, 4 * kBlock), 4 * kBlock},
        PacingCase{"Block1RefusedNothingMoved", 1, 0ms, {}, 0}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

// The status line under the bar changes with the bar's paints, not at every block: a new
// text costs a paint of its own. Before the outcome is shown it tells where the transfer
// ended.
TEST_F(PacedView, TheStatusLineChangesWithTheBarsPaintsOnly) {
    const QString sending = QStringLiteral("ブロック %1/32　電源を切らないでください");
    const struct {
        const char* name;
        FrameClock::duration perBlock;
        std::vector<int> shown; // the block numbers the line named while blocks went out
    } cases[] = {
        // Started, then the first move, painted at once; the moves after it are held back
        // to the full bar, painted after the end, which the line has told already.
        {"AllWithinOneFrame", 0ms, {1, 2}},
        // Every move painted, the one after the last block too.
        {"AFramePerBlock", 16ms, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
    };
    auto* line = m_view.findChild<QLineEdit*>(QStringLiteral("transferStatusEdit"));
    ASSERT_NE(line, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        const QMetaObject::Connection changes = QObject::connect(
            line, &QLineEdit::textChanged, [&texts](const QString& text) { texts << text; });
        QString atTheBox;
        const zeltest::MessageBoxRecorder boxes(
            [&](const platform::MessageBoxCall&) { atTheBox = line->text(); });
        Transfer(32, c.perBlock);
        QObject::disconnect(changes);
        QStringList expected;
        for (const int block : c.shown) {
            expected << sending.arg(block);
        }
        expected << QStringLiteral("ブロック 32/32");
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(atTheBox, QStringLiteral("ブロック 32/32"));
        m_now += 1s;
    }
}

TEST_F(PacedView, NoTwoPaintsOfTheBarFallInOneFrameButTheLast) {
    // Blocks of 5 ms each: the bar may be painted at once or at a frame's end, but never
    // twice within one frame, except for the full bar, which is painted at once.
    const BarPaints paints(Bar(m_view), m_now);
    Transfer(32, 5ms, [](int /*block*/) { QCoreApplication::processEvents(); });
    const auto& all = paints.All();
    ASSERT_GE(all.size(), 2U);
    EXPECT_EQ(all.back().first, kFull);
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
        EXPECT_GE(all[i].second - all[i - 1].second, 16ms)
            << "paints " << i - 1 << " and " << i << " at " << all[i - 1].first << " and "
            << all[i].first;
    }
    // It moves on screen during the transfer, about every fourth block, not only at the end.
    EXPECT_GE(all.size(), 6U);
}

// The window paints itself whole right before the first block, the empty bar with it: the
// bar's first move waits for that frame's end like any other, so a transfer that ends
// within the frame shows its full bar alone.
TEST_F(PacedView, TheWindowsOwnPaintBeforeTheTransferCountsAsTheBarsLastPaint) {
    const BarPaints paints(Bar(m_view), m_now);
    m_view.repaint();
    ASSERT_EQ(paints.Values(), std::vector<int>{0});
    Transfer(32, 0ms);
    EXPECT_EQ(paints.Values(), (std::vector<int>{0, kFull}));
}

TEST_F(PacedView, AMoveHeldBackIsPaintedWhenItsFrameEndsWhileTheNextBlockIsInFlight) {
    const BarPaints paints(Bar(m_view), m_now);
    bool paintedInFlight = false;
    Transfer(32, 0ms, [&](int block) {
        if (block == 3) {
            // The refresh after block 1 painted the bar; the one after block 2 moved it
            // within the same frame and was held back. That frame ends while block 3
            // waits for its answer and the window's events run.
            EXPECT_EQ(paints.Values(), std::vector<int>{kBlock});
            m_now += 16ms;
            paintedInFlight = QTest::qWaitFor([&] { return paints.Values().size() == 2; }, 1000);
            EXPECT_EQ(paints.Values().back(), 2 * kBlock);
        }
    });
    EXPECT_TRUE(paintedInFlight);
    EXPECT_EQ(paints.Values().back(), kFull);
}

TEST_F(PacedView, EventsPostedDuringABlockAreHandledBeforeTheNext) {
    // Whether or not a refresh paints, the events waiting for the window are let through
    // after every accepted block.
    for (const FrameClock::duration perBlock : {0ms, 16ms}) {
        std::vector<int> handled;
        std::vector<int> handledBeforeBlock(32, -1);
        int handledBeforeBox = -1;
        const zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
            handledBeforeBox = static_cast<int>(handled.size());
        });
        Transfer(32, perBlock, [&](int block) {
            handledBeforeBlock[block] = static_cast<int>(handled.size());
            QMetaObject::invokeMethod(
                &m_view, [&handled, block] { handled.push_back(block); }, Qt::QueuedConnection);
        });
        for (int block = 0; block < 32; ++block) {
            EXPECT_EQ(handledBeforeBlock[block], block)
                << "before block " << block << ", "
                << std::chrono::duration_cast<std::chrono::milliseconds>(perBlock).count()
                << " ms per block";
        }
        EXPECT_EQ(handledBeforeBox, 32);
        m_now += 1s;
    }
}

TEST_F(PacedView, ARefreshThatCouldNotPaintLeavesTheNextRealPaintToDraw) {
    // While the window cannot paint, the refreshes' paints come to nothing. The view's next
    // real paint must still draw from the document, not be skipped for them: after block
    // 20 is refused, the bar shows the 19 blocks before it until a paint of the view moves
    // it to the document's 20.
    const struct {
        const char* name;
        std::function<void(QWidget&)> block;
        std::function<void(QWidget&)> unblock;
    } cases[] = {
        {"updates off", [](QWidget& w) { w.setUpdatesEnabled(false); },
         [](QWidget& w) {
             w.setUpdatesEnabled(true);
             w.repaint();
         }},
        {"hidden", [](QWidget& w) { w.hide(); },
         [](QWidget& w) {
             w.show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> paintedAfter;
        const zeltest::MessageBoxRecorder boxes([&](const platform::MessageBoxCall&) {
            const BarPaints paints(Bar(m_view), m_now);
            c.unblock(m_view);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !paints.Values().empty(); }, 1000));
            paintedAfter = paints.Values();
        });
        Transfer(20, 16ms, [&](int block) {
            if (block == 10) {
                c.block(m_view);
            }
        });
        ASSERT_FALSE(paintedAfter.empty());
        EXPECT_EQ(paintedAfter.front(), 20 * kBlock) << "the first paint drew the document's count";
        m_now += 1s;
    }
}

} // namespace
