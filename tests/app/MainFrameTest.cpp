#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/VersionInfo.h"
#include "image/CZELUpdaterDoc.h"
#include "support/Fixtures.h"
#include "support/MessageBoxRecorder.h"
#include "view/CZELUpdaterView.h"

#include <cstdlib>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Runs `answer` on the next modal window that opens while `open` runs, then closes it.
// Returns the class name of the modal window seen, empty when none opened.
QString WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& answer) {
    QString seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll.stop();
            seen = QString::fromLatin1(modal->metaObject()->className());
            answer(modal);
        }
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

class MainFrame : public zeltest::WithPrivateRuntimeDir {
protected:
    void SetUp() override {
        WithPrivateRuntimeDir::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_app = std::make_unique<CZELUpdaterApp>(QStringList{});
        // No search on the machine's own network: the sequence finds nothing and the
        // window stays open.
        m_app->SetSearchStep([this] {
            ++m_searches;
            return 0U;
        });
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->GetMainWnd();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
        // The first paint has run the sequence, which found nothing.
        const CZELUpdaterView* view = m_frame->GetActiveView();
        ASSERT_TRUE(QTest::qWaitFor(
            [view] { return view->IsSequenceStarted() && !view->IsSequenceRunning(); }));
        ASSERT_EQ(m_searches, 1);
    }
    void TearDown() override {
        if (m_app) {
            m_app->ExitInstance();
        }
        WithPrivateRuntimeDir::TearDown();
    }

    QAction* Action(const char* name) const {
        return m_frame->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString FirmwareText() const {
        return m_frame->findChild<QLineEdit*>(QStringLiteral("firmwareEdit"))->text();
    }

    QTemporaryDir m_runtime;
    zeltest::MessageBoxRecorder m_boxes;
    std::unique_ptr<CZELUpdaterApp> m_app;
    CMainFrame* m_frame = nullptr;
    int m_searches = 0;
};

TEST_F(MainFrame, FixedWindowWithMinimiseButNoMaximise) {
    const Qt::WindowFlags flags = m_frame->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(m_frame->minimumSize(), m_frame->maximumSize());
    EXPECT_EQ(m_frame->size(), m_frame->minimumSize());
    EXPECT_FALSE(m_frame->windowIcon().isNull());
    // The client area is the form plus the menu; no tool or status bar.
    EXPECT_EQ(m_frame->centralWidget()->size(), m_frame->centralWidget()->minimumSize());
    EXPECT_EQ(m_frame->findChildren<QToolBar*>().size(), 0);
    EXPECT_EQ(m_frame->findChild<QStatusBar*>(), nullptr);

    m_frame->showMinimized();
    QTest::qWait(20);
    EXPECT_TRUE(m_frame->isMinimized());
    m_frame->showNormal();
}

TEST_F(MainFrame, MenuTexts) {
    const QList<QAction*> menus = m_frame->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("ヘルプ(&H)"));
    ASSERT_EQ(menus[0]->menu()->actions().size(), 1);
    ASSERT_EQ(menus[1]->menu()->actions().size(), 1);
    EXPECT_EQ(menus[0]->menu()->actions()[0]->text(), QStringLiteral("アプリケーションの終了(&X)"));
    EXPECT_EQ(menus[1]->menu()->actions()[0]->text(), QStringLiteral("バージョン情報(&A)..."));
}

TEST_F(MainFrame, CaptionNeverChanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("named.DAT"));
    ASSERT_TRUE(zeltest::WriteFile(file));
    ASSERT_TRUE(m_app->OpenDocumentFile(file));
    QTest::qWait(20);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("ZEL-K720T firmware updater"));
    m_app->OnFileNew();
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("ZEL-K720T firmware updater"));
}

TEST_F(MainFrame, AboutBoxFromTheMenuIsModalAndShowsTemplate100) {
    QStringList labels;
    QString caption;
    const QString seen = WithModal([&] { Action("actionAbout")->trigger(); },
                                   [&](QWidget* modal) {
                                       caption = modal->windowTitle();
                                       for (auto* l : modal->findChildren<QLabel*>()) {
                                           if (!l->text().isEmpty()) {
                                               labels << l->text();
                                           }
                                       }
                                       QTest::keyClick(modal, Qt::Key_Escape);
                                   });
    EXPECT_EQ(seen, QStringLiteral("CAboutBox"));
    EXPECT_EQ(caption, QStringLiteral("バージョン情報 ZEL-K720T firmware updater"));
    EXPECT_TRUE(labels.contains(QStringLiteral("ZEL-K720T firmware updater Version 1.30")));
    EXPECT_TRUE(labels.contains(QString::fromLatin1(VersionInfo::kLegalCopyright)));
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST(AboutBox, KeepsTheArrangementOfItsForm) {
    CAboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("okButton"));
    auto* icon = box.findChild<QLabel*>(QStringLiteral("iconLabel"));
    auto* version = box.findChild<QLabel*>(QStringLiteral("versionLabel"));
    auto* copyright = box.findChild<QLabel*>(QStringLiteral("copyrightLabel"));
    ASSERT_TRUE(ok && icon && version && copyright);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(icon->pixmap().isNull());
    // The icon on the left, the two lines one above the other, OK at the top right.
    EXPECT_LT(icon->geometry().right(), version->geometry().left());
    EXPECT_LT(version->geometry().bottom(), copyright->geometry().top());
    EXPECT_EQ(version->geometry().left(), copyright->geometry().left());
    EXPECT_LT(version->geometry().right(), ok->geometry().left());
    // The version line stands beside OK.
    EXPECT_LE(ok->geometry().top(), version->geometry().top());
    EXPECT_GE(ok->geometry().bottom(), version->geometry().bottom());
    // Nothing is cut: each line has the room its text needs.
    for (const QLabel* label : {version, copyright}) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    }
    // Fixed size, with no way to resize it.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    box.hide();

    // OK ends it with acceptance; the close box and Escape with rejection.
    QTimer::singleShot(0, ok, &QPushButton::click);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST_F(MainFrame, AcceleratorsChangeNothingButCtrlN) {
    const QString before = FirmwareText();
    // A file the document was opened from must survive Ctrl+S untouched.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keep.DAT"));
    ASSERT_TRUE(zeltest::WriteFile(file, "user data"));
    ASSERT_TRUE(m_app->OpenDocumentFile(file));
    const struct {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers mods;
    } keys[] = {
        {Qt::Key_O, Qt::ControlModifier},      {Qt::Key_S, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},      {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier},      {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Backspace, Qt::AltModifier},  {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_F6, Qt::NoModifier},          {Qt::Key_F6, Qt::ShiftModifier},
    };
    for (const auto& k : keys) {
        const QString seen = WithModal(
            [&] {
                QTest::keyClick(m_frame, k.key, k.mods);
                QTest::qWait(30);
            },
            [](QWidget* modal) { modal->close(); });
        EXPECT_TRUE(seen.isEmpty()) << "key " << k.key << " opened " << seen.toStdString();
        EXPECT_TRUE(m_frame->isVisible());
        EXPECT_EQ(FirmwareText(), before);
        EXPECT_EQ(m_app->GetDocument()->GetPathName(), file);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("user data"));
    EXPECT_TRUE(m_boxes.Calls().empty());

    // Ctrl+N starts a new document in place: no file name, the same texts, no second
    // search.
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(30);
    EXPECT_TRUE(m_app->GetDocument()->GetPathName().isEmpty());
    EXPECT_EQ(FirmwareText(), before);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_searches, 1);
}

TEST_F(MainFrame, AboutBoxOpensCentredOverTheMainWindowModalToTheWholeApplication) {
    m_frame->move(150, 110);
    QTest::qWait(20);
    QPoint centre;
    Qt::WindowModality modality = Qt::NonModal;
    WithModal([&] { Action("actionAbout")->trigger(); },
              [&](QWidget* modal) {
                  centre = modal->frameGeometry().center();
                  modality = modal->windowModality();
                  modal->close();
              });
    EXPECT_LE((centre - m_frame->frameGeometry().center()).manhattanLength(), 1);
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST_F(MainFrame, CopyKeysCopyNothingFromTheReadOnlyFields) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    for (const char* name : {"firmwareEdit", "addressEdit"}) {
        auto* field = m_frame->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        field->setText(QStringLiteral("10.77.0.2"));
        field->selectAll();
        // A click does not give the field the keyboard, so the keys go to the window.
        QTest::mouseClick(field, Qt::LeftButton);
        EXPECT_FALSE(field->hasFocus()) << name;
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                 : static_cast<QWidget*>(m_frame);
        QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Insert, Qt::ControlModifier);
        QTest::qWait(20);
        EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << name;
    }
}

TEST_F(MainFrame, FileExitClosesAnIdleWindowWithoutAQuestion) {
    Action("actionExit")->trigger();
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST(VersionRecord, BecomesTheApplicationsMetadata) {
    VersionInfo::Apply();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("ZEL"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.30"));
    EXPECT_EQ(QCoreApplication::organizationName(), QString::fromLatin1(VersionInfo::kCompanyName));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("zel-updater"));
    // No display name, or the platform would append it to the fixed captions.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

} // namespace
