/*
 * Tests how the application starts and ends, in-process: the worker count, the main window, the
 * instance lock, a failed network start and the command line. The AppStartup tests all use the
 * lock named ZELUpdater, so an app that started has to go through ExitInstance before another can
 * start. A recorder set up before each app collects its message boxes, which lets a test check
 * both their text and their absence.
 */
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/InstanceLock.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::InstanceLock;

using AppStartup = zeltest::WithPrivateRuntimeDir;

// A decrement at zero returns zero and leaves no debt behind. Were the count to slip to -1 unseen,
// the two increments at the end would not bring it to 2, and the last decrement would not return
// 1.
TEST(WorkerCount, NeverFallsBelowZero) {
    CZELUpdaterApp app({});
    EXPECT_EQ(app.DecrementWorkerCount(), 0);
    EXPECT_EQ(app.WorkerCount(), 0);
    app.IncrementWorkerCount();
    EXPECT_EQ(app.DecrementWorkerCount(), 0);
    EXPECT_EQ(app.DecrementWorkerCount(), 0);
    app.IncrementWorkerCount();
    app.IncrementWorkerCount();
    EXPECT_EQ(app.DecrementWorkerCount(), 1);
}

TEST(WorkerCount, CountsWorkersOfManyThreadsExactly) {
    CZELUpdaterApp app({});
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                // Lives for one pass of the loop, so eight threads open and close 80000 scopes in
                // all; a single lost or doubled step would show in the final count.
                platform::WorkerScope scope;
            }
        });
    }
    app.IncrementWorkerCount(); // one worker stays running throughout
    // Joined before the count is read, so no scope is still open and only the one explicit
    // increment remains.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(app.WorkerCount(), 1);
}

TEST_F(AppStartup, OpensTheMainWindowWithTheVersionLine) {
    zeltest::MessageBoxRecorder boxes;
    CZELUpdaterApp app({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.HoldsInstanceLock());
    CMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZEL-K720T firmware updater"));
    auto* firmware = frame->findChild<QLineEdit*>(QStringLiteral("firmwareEdit"));
    ASSERT_NE(firmware, nullptr);
    EXPECT_EQ(firmware->text(), QStringLiteral("ZEL-K720T  Ver.1.30"));
    EXPECT_EQ(frame->GetActiveView()->InitialUpdateCount(), 1);
    EXPECT_TRUE(boxes.Calls().empty());

    // While it runs, the lock is taken; after ExitInstance it is free.
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, InstanceLock::Outcome::HeldElsewhere);
    // The app object is still alive below, so it is ExitInstance, not the destructor, that has to
    // free the lock.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, InstanceLock::Outcome::Acquired);
}

TEST_F(AppStartup, SecondCopyEndsSilently) {
    // Kept in a variable so that the lock stays held, as by a running first copy, while the app
    // tries to start.
    auto other = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(other.outcome, InstanceLock::Outcome::Acquired);
    zeltest::MessageBoxRecorder boxes;
    CZELUpdaterApp app({});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_FALSE(app.HoldsInstanceLock());
    EXPECT_TRUE(boxes.Calls().empty());
    // Finding another copy is not an error, so the exit code is 0, unlike after a failed network
    // start.
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(AppStartup, NetworkLayerFailureShowsItsMessageAndEnds) {
    zeltest::MessageBoxRecorder boxes;
    CZELUpdaterApp app({});
    // Has to be set before InitInstance, which runs this step and gives up when it returns false.
    app.SetNetworkInit([] { return false; });
    EXPECT_FALSE(app.InitInstance());
    // An ASSERT, since the lines below index the first call and must not run on an empty list.
    ASSERT_EQ(boxes.Calls().size(), 1U);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("ソケットの初期化に失敗しました。"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("ZELUpdater"));
    EXPECT_EQ(boxes.Calls()[0].style, platform::MB_ICONWARNING);
    EXPECT_NE(app.ExitInstance(), 0);
    // A failed start leaves the lock free for the next copy.
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, InstanceLock::Outcome::Acquired);
}

TEST_F(AppStartup, CommandLineFiles) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("a.DAT"));
    ASSERT_TRUE(zeltest::WriteFile(existing));

    // One file starts the app, alone or after "--". A missing file, a directory, two files and
    // --help each end it with one box. Where "/" is expected, only the start of a path is checked,
    // as the temporary directory's name differs from run to run.
    const struct {
        QStringList args;
        bool starts = false;
        const char* message = nullptr; // start of the box text, when one is expected
    } cases[] = {
        {{existing}, true, nullptr},
        {{QStringLiteral("--"), existing}, true, nullptr},
        {{dir.filePath(QStringLiteral("missing.DAT"))}, false, "/"},
        {{dir.path()}, false, "/"},
        {{existing, existing}, false, "コマンドラインに指定できるファイルは 1 つだけです。"},
        {{QStringLiteral("--help")}, false, "使い方: zel-updater [ファイル]"},
    };
    for (const auto& c : cases) {
        const std::string name = c.args.join(u' ').toStdString();
        // Each row gets its own recorder and app, so the boxes of one row are not counted in the
        // next.
        zeltest::MessageBoxRecorder boxes;
        CZELUpdaterApp app(c.args);
        EXPECT_EQ(app.InitInstance(), c.starts) << name;
        if (c.starts) {
            EXPECT_TRUE(boxes.Calls().empty()) << name;
            EXPECT_EQ(app.GetDocument()->GetPathName(), existing) << name;
            // The file is the document: one initial update, as without a file.
            EXPECT_EQ(app.GetMainWnd()->GetActiveView()->InitialUpdateCount(), 1) << name;
            // The built-in image is still the one the document holds.
            EXPECT_EQ(app.GetDocument()->GetVersionText(), QStringLiteral("ZEL-K720T  Ver.1.30"));
            // Frees the lock before the next row starts an app that needs it.
            EXPECT_EQ(app.ExitInstance(), 0);
        } else {
            ASSERT_EQ(boxes.Calls().size(), 1U) << name;
            // Compares the beginning only, so a row need not spell out the whole text. The message
            // is null just in the rows that start, which do not come here.
            EXPECT_TRUE(boxes.Calls()[0].text.startsWith(QString::fromUtf8(c.message)))
                << boxes.Calls()[0].text.toStdString();
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("ZELUpdater"));
            EXPECT_NE(app.ExitInstance(), 0) << name;
        }
    }
}

} // namespace
