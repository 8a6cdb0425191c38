// Faults on the way to the unit, end to end: the real program where the fault shows
// quickly, and the transfer with the real HTTP client in scaled time where the real
// watchdog would cost too much. The outcome is read from the message box.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/Texts.h"
#include "support/Fixtures.h"
#include "support/HttpTestSupport.h"
#include "support/IpCommand.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;

const QString kFailed = QStringLiteral("アップデートできませんでした。");
const QString kFailedCaption = QStringLiteral("アップデート失敗");
const QString kDone = QStringLiteral("アップデートを完了しました。");
constexpr std::uint32_t kBlock = UpdateImage::kBlockPayloadSize;

QString StatusLine(unsigned status) {
    return QStringLiteral("\r\nStatus = %1").arg(status);
}

// Under the failure's text: the block as the status line numbers it, and the next step.
const QString kNextStep = QStringLiteral("親機の電源が入っていて、LANに接続されていることを確かめて"
                                         "から、もう一度アップデートしてください。");
QString Refused(int block) {
    return QStringLiteral("親機はブロック %1/32 を受け付けませんでした。\n").arg(block) + kNextStep;
}
QString NotAnswered(int block) {
    return QStringLiteral("ブロック %1/32 への親機の応答を最後まで受け取れませんでした。\n")
               .arg(block) +
           kNextStep;
}

// Unit host A drops off the LAN once the unit has logged the request for block `block`:
// its port on the LAN's bridge goes down, so nothing passes either way. Up again when
// this goes.
class HostVanishes {
public:
    HostVanishes(SimulatedUnit& unit, int block)
        : m_watch([&unit, block, this] {
              m_vanished = unit.Said("block=" + std::to_string(block) + " verdict=", 120s) &&
                           zeltest::Ip({"link", "set", "ztA", "down"});
          }) {}
    ~HostVanishes() {
        if (m_watch.joinable()) {
            m_watch.join();
        }
        static_cast<void>(zeltest::Ip({"link", "set", "ztA", "up"}));
    }
    Q_DISABLE_COPY_MOVE(HostVanishes)

    // After the transfer: whether the host went when it should.
    bool Vanished() {
        if (m_watch.joinable()) {
            m_watch.join();
        }
        return m_vanished;
    }

private:
    bool m_vanished = false;
    std::thread m_watch;
};

// The real program against the simulated unit on host A: it finds the unit, sends, shows
// the outcome and closes its window by itself.
class Program : public WithPrivateRuntimeDir {
protected:
    // On an older version: nothing is asked before the update.
    void StartUnit(std::vector<std::string> options) {
        options.insert(options.begin(), zeltest::kOlderUnit);
        m_unit = std::make_unique<SimulatedUnit>(options);
        ASSERT_TRUE(m_unit->Ready());
    }
    // Runs the program until its window has closed, within `limit`; then ends it.
    void Run(std::chrono::milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(m_app.InitInstance());
        CMainFrame* frame = m_app.GetMainWnd();
        ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->isVisible(); },
                                    static_cast<int>(limit.count())))
            << "the window did not close";
        m_took = Since(start);
        EXPECT_EQ(m_app.ExitInstance(), 0);
    }
    // The one box shown.
    platform::MessageBoxCall Box() const {
        EXPECT_EQ(m_boxes.Calls().size(), 1U);
        return m_boxes.Calls().empty() ? platform::MessageBoxCall{} : m_boxes.Calls().front();
    }
    std::uint32_t SentBytes() const { return m_app.GetDocument()->GetSentBytes(); }

    MessageBoxRecorder m_boxes;
    std::unique_ptr<SimulatedUnit> m_unit;
    CZELUpdaterApp m_app{QStringList{}};
    std::chrono::milliseconds m_took{};
};

struct RefusalCase {
    const char* name;
    std::vector<std::string> unit;
    std::uint32_t sentBytes; // afterwards: the refused block's offset
    unsigned status;
    bool clientText;      // the box carries the client's error text
    std::size_t requests; // that reached the unit
    QString advice;       // under the box's text
};

class Refusal : public Program, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, TheFailureBoxSaysWhyAndTheProgramEnds) {
    const RefusalCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartUnit(c.unit));
    ASSERT_NO_FATAL_FAILURE(Run(60s));
    const platform::MessageBoxCall box = Box();
    EXPECT_EQ(box.caption, kFailedCaption);
    EXPECT_EQ(box.style, platform::MB_ICONWARNING);
    ASSERT_TRUE(box.text.startsWith(kFailed)) << box.text.toStdString();
    ASSERT_TRUE(box.text.endsWith(StatusLine(c.status))) << box.text.toStdString();
    const QString clientText = box.text.mid(kFailed.size()).chopped(StatusLine(c.status).size());
    if (c.clientText) {
        EXPECT_TRUE(clientText.contains(QStringLiteral("connect"), Qt::CaseInsensitive))
            << clientText.toStdString();
    } else {
        EXPECT_TRUE(clientText.isEmpty()) << clientText.toStdString();
    }
    EXPECT_EQ(box.informative, c.advice);
    EXPECT_EQ(SentBytes(), c.sentBytes);
    EXPECT_EQ(m_unit->StopAndCollect("http-request").size(), c.requests)
        << "nothing after the refusal";
}

INSTANTIATE_TEST_SUITE_P(
    Unit, Refusal,
    ::testing::Values(
        // Port 80 closed: the connection is refused at once, status 0 and the client's text.
        RefusalCase{"ConnectionRefused", {"--no-http"}, 0, 0, true, 0, NotAnswered(1)},
        RefusalCase{"Found302", {"--http-script", "0:status=302"}, 0, 302, false, 1, Refused(1)},
        RefusalCase{"Unauthorised401AtBlock7",
                    {"--http-script", "7:status=401"},
                    7 * kBlock,
                    401,
                    false,
                    8,
                    Refused(8)}),
    [](const auto& info) { return std::string(info.param.name); });

// Half an answer to block 7: its status line and then the end of the connection, or a
// status line that libcurl takes for 200. The unit never gave its word on block 7: the
// failure box says what happened, and no block after it goes out.
class HalfAnAnswer : public Program, public ::testing::WithParamInterface<const char*> {};

TEST_P(HalfAnAnswer, TheFailureBoxSaysSoAndNothingFollows) {
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", std::string("7:") + GetParam()}));
    ASSERT_NO_FATAL_FAILURE(Run(60s));
    const platform::MessageBoxCall box = Box();
    EXPECT_EQ(box.caption, kFailedCaption);
    EXPECT_EQ(box.style, platform::MB_ICONWARNING);
    EXPECT_EQ(box.text, kFailed + platform::Tr(platform::Text::AnswerHeadCut) + StatusLine(0));
    EXPECT_EQ(box.informative, NotAnswered(8));
    EXPECT_EQ(SentBytes(), 7 * kBlock);
    const auto requests = m_unit->StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 8U) << RequestList(requests);
    EXPECT_EQ(requests.back()["block"], "7");
}

INSTANTIATE_TEST_SUITE_P(Block7, HalfAnAnswer, ::testing::Values("cut-head", "garbled"),
                         [](const auto& info) {
                             return std::string(info.param) == "cut-head" ? "CutAfterStatusLine"
                                                                          : "GarbledStatusLine";
                         });

// A unit that takes 1 s over every answer, well inside the 12 s watchdog: the update
// succeeds, at the real clock (the scaled twin is SlowUnit.EveryAnswerLateButInTime).
TEST_F(Program, RealTimeAUnitThatTakesASecondPerAnswerIsUpdated) {
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", "*:delay=1000"}));
    ASSERT_NO_FATAL_FAILURE(Run(120s));
    EXPECT_EQ(Box().text, kDone);
    EXPECT_EQ(SentBytes(), UpdateImage::kPayloadSize);
    EXPECT_GE(m_took, 32s);
    EXPECT_TRUE(m_unit->Said("http-payload blocks=32 sha256=" + EmbeddedPayloadSha256(), 5s));
}

// The unit's host leaves the LAN at block 10, at the real clock. Only here do the real
// connect time-out and the watchdog, both 12 s, meet, and the kernel's own handling of a
// neighbour that went away decide how an attempt ends: the failure box must still come
// within the four attempts' bound (about 49.5 s), and nothing may hang.
TEST_F(Program, RealTimeTheUnitsHostVanishesMidTransfer) {
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", "10:delay=300"}));
    std::optional<HostVanishes> vanishes;
    vanishes.emplace(*m_unit, 10);
    const http::HttpTiming real;
    const auto bound = real.attempts * (real.watchdog + real.abortBound) +
                       (real.attempts - 1) * real.pause + 10s; // the search and 10 blocks
    ASSERT_NO_FATAL_FAILURE(Run(bound));
    EXPECT_TRUE(vanishes->Vanished());
    const platform::MessageBoxCall box = Box();
    EXPECT_EQ(box.caption, kFailedCaption);
    EXPECT_TRUE(box.text.startsWith(kFailed)) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(StatusLine(0))) << box.text.toStdString();
    EXPECT_EQ(SentBytes(), 10 * kBlock);
}

// The transfer with the real client in scaled time, and nothing else of the program.
class ScaledTransfer : public WorkerTest {
protected:
    void StartUnit(const std::vector<std::string>& options) {
        m_unit = std::make_unique<SimulatedUnit>(options);
        ASSERT_TRUE(m_unit->Ready());
    }
    std::chrono::milliseconds Send(const http::HttpTiming& timing) {
        CHttp http(timing);
        const auto start = std::chrono::steady_clock::now();
        m_doc.SendImage(SimulatedUnit::Address(), http);
        return Since(start);
    }

    CZELUpdaterDoc m_doc;
    MessageBoxRecorder m_boxes;
    std::unique_ptr<SimulatedUnit> m_unit;
};

using HostVanished = ScaledTransfer;

TEST_F(HostVanished, TheFailureBoxComesWithinTheWatchdogsBound) {
    const http::HttpTiming timing = ScaledTiming();
    // Block 10's answer waits until the host is gone.
    ASSERT_NO_FATAL_FAILURE(StartUnit({"--http-script", "10:delay=300"}));
    std::chrono::milliseconds took{};
    {
        HostVanishes vanishes(*m_unit, 10);
        took = Send(timing);
        EXPECT_TRUE(vanishes.Vanished());
    }
    ASSERT_EQ(m_boxes.Calls().size(), 1U);
    const QString text = m_boxes.Calls()[0].text;
    EXPECT_EQ(m_boxes.Calls()[0].caption, kFailedCaption);
    EXPECT_TRUE(text.startsWith(kFailed)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(StatusLine(0))) << text.toStdString();
    EXPECT_GT(text.size(), kFailed.size() + StatusLine(0).size()) << "the client's text";
    EXPECT_EQ(m_boxes.Calls()[0].informative, NotAnswered(11));
    EXPECT_EQ(m_doc.GetSentBytes(), 10 * kBlock);
    EXPECT_GE(m_workers.Started(), 10 + timing.attempts) << "four attempts at block 10";
    const auto bound = timing.attempts * (timing.watchdog + timing.abortBound) +
                       (timing.attempts - 1) * timing.pause + 3s; // ten blocks before
    EXPECT_LT(took, bound);
}

using SlowUnit = ScaledTransfer;

TEST_F(SlowUnit, EveryAnswerLateButInTime) {
    // As 1 s is to the real 12 s watchdog.
    const http::HttpTiming timing = ScaledTiming();
    const auto delay = timing.watchdog / 12;
    ASSERT_NO_FATAL_FAILURE(
        StartUnit({"--http-script", "*:delay=" + std::to_string(delay.count())}));
    EXPECT_GE(Send(timing), 32 * delay);
    ASSERT_EQ(m_boxes.Calls().size(), 1U);
    EXPECT_EQ(m_boxes.Calls()[0].text, kDone);
    EXPECT_TRUE(m_boxes.Calls()[0].informative.isEmpty()) << "no advice after a success";
    EXPECT_EQ(m_workers.Started(), 32) << "no attempt given up";
    EXPECT_TRUE(m_unit->Said("http-payload blocks=32 sha256=" + EmbeddedPayloadSha256(), 5s));
}

} // namespace
