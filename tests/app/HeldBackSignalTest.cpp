// The window's side of a signal held back during the transfer, in-process: the signal is
// recorded from another thread, as the signal thread does, while the transfer waits on a
// modal window opened between blocks. The window opens none of its own then (its About
// box is off), but another part of the desktop's session may.
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/TransferSignals.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/SimulatedUnit.h"
#include "support/TestMain.h"

#include <atomic>
#include <csignal>
#include <ostream>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct HeldBackCase {
    const char* name;
    std::vector<std::string> unit;
    std::uint32_t sentBytes;
    int status; // ExitInstance's, and the program's
    std::size_t requests;

    friend void PrintTo(const HeldBackCase& c, std::ostream* os) { *os << c.name; }
};

class HeldBack : public zeltest::WithPrivateRuntimeDir,
                 public ::testing::WithParamInterface<HeldBackCase> {};

// Nobody may be there to close the modal window, and the transfer waits on it: the
// held-back signal closes it, the transfer runs to its end, no outcome box is shown, the
// window closes by itself and the exit status is the outcome's.
TEST_P(HeldBack, AModalWindowLeftOpenIsClosedAndTheWindowEndsWithoutItsBox) {
    const HeldBackCase& c = GetParam();
    std::vector<std::string> options = c.unit;
    options.insert(options.begin(), zeltest::kOlderUnit);
    zeltest::SimulatedUnit unit(options);
    ASSERT_TRUE(unit.Ready());
    platform::TransferSignals endSignals;
    CZELUpdaterApp app{QStringList{}};
    app.SetTransferSignals(&endSignals);
    zeltest::MessageBoxRecorder boxes;

    std::thread signalThread;
    std::atomic<bool> modalOpen{false};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CMainFrame* frame = app.GetMainWnd();
        if (modalOpen || frame == nullptr || !CZELUpdaterDoc::IsTransferBusy() ||
            app.GetDocument()->GetSentBytes() == 0) {
            return;
        }
        modalOpen = true;
        signalThread = std::thread([&] {
            // Once the box is up, as a logout would come.
            while (QApplication::activeModalWidget() == nullptr) {
                std::this_thread::sleep_for(1ms);
            }
            endSignals.OnSignal(SIGTERM);
        });
        QDialog modal(frame);
        modal.setWindowModality(Qt::ApplicationModal);
        modal.exec();
    });
    poll.start(1);

    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainWnd();
    const bool closed = QTest::qWaitFor([frame] { return !frame->isVisible(); }, 30000);
    if (signalThread.joinable()) {
        signalThread.join();
    }
    ASSERT_TRUE(closed) << "the window did not close by itself";
    EXPECT_TRUE(modalOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(boxes.Calls().empty())
        << "a box was shown: " << boxes.Calls().front().caption.toStdString();
    EXPECT_EQ(app.GetDocument()->GetSentBytes(), c.sentBytes);
    EXPECT_EQ(unit.StopAndCollect("http-request").size(), c.requests);
    EXPECT_EQ(endSignals.EndSignal(), SIGTERM);
    EXPECT_EQ(endSignals.ExitStatus(app.ExitInstance()), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HeldBack,
    ::testing::Values(HeldBackCase{"Done", {}, UpdateImage::kPayloadSize, 0, 32},
                      HeldBackCase{"Refused",
                                   {"--http-script", "20:status=500"},
                                   20 * UpdateImage::kBlockPayloadSize,
                                   1,
                                   21}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
