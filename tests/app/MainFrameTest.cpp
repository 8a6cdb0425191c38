#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/VersionInfo.h"
#include "image/CZELUpdaterDoc.h"
#include "support/Fixtures.h"
#include "support/Keyboard.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"
#include "view/CZELUpdaterView.h"

#include <cstdlib>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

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

// Lets every event that is already due run: what a key or a command set off has then
// happened, a modal window included (the poll of WithModal answers it).
void RunPendingEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Where `w` lies on the screen.
QRect OnScreen(const QWidget& w) {
    return {w.mapToGlobal(QPoint(0, 0)), w.size()};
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
            if (m_duringSearch) {
                m_duringSearch();
            }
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
    std::function<void()> m_duringSearch; // runs inside each search
};

// The window as the window system gets it: the buttons on its caption, the sizes it may
// take, its icon, and what fills it on the screen.
TEST_F(MainFrame, FixedWindowWithMinimiseButNoMaximise) {
    QWindow* window = m_frame->windowHandle();
    ASSERT_NE(window, nullptr);
    const QSize size = window->size();
    ASSERT_FALSE(size.isEmpty());
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowCloseButtonHint));
    // No border to drag: the least and the most the window may be are what it is.
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);
    EXPECT_FALSE(window->icon().isNull());

    // The menu bar across the top, the form under it to the bottom edge: no room is left
    // for a tool or status bar, and nothing of the form is cut off.
    const QRect client = OnScreen(*m_frame);
    const QRect menu = OnScreen(*m_frame->menuBar());
    const QRect form = OnScreen(*m_frame->GetActiveView());
    EXPECT_EQ(client.size(), size);
    EXPECT_EQ(menu.topLeft(), client.topLeft());
    EXPECT_EQ(menu.width(), client.width());
    EXPECT_GT(menu.height(), 0);
    EXPECT_EQ(form, QRect(client.left(), menu.bottom() + 1, client.width(),
                          client.height() - menu.height()));
    EXPECT_EQ(form.size(), m_frame->GetActiveView()->sizeHint()) << "shrunk to the form";
    for (const QWidget* control : m_frame->GetActiveView()->findChildren<QWidget*>()) {
        if (control->isVisible()) {
            EXPECT_TRUE(form.contains(OnScreen(*control)))
                << control->objectName().toStdString() << " is cut off";
        }
    }
    // The fields hold their longest texts whole: an address, the versions (a unit's word
    // reaches Ver.99.99), the status line's.
    const struct {
        const char* field;
        const char* text;
    } longest[] = {
        {"addressEdit", "255.255.255.255"},
        {"unitVersionEdit", "Ver.99.99 → Ver.1.30"},
        {"transferStatusEdit", "ブロック 32/32　電源を切らないでください"},
        {"transferStatusEdit", "アップデート中は閉じられません。"},
    };
    for (const auto& l : longest) {
        const auto* field = m_frame->findChild<QLineEdit*>(QString::fromLatin1(l.field));
        ASSERT_NE(field, nullptr) << l.field;
        // The field's own margins: its frame (none here) and two pixels a side for the cursor.
        const int room = field->contentsRect().width() - field->textMargins().left() -
                         field->textMargins().right() - 4;
        EXPECT_LE(field->fontMetrics().horizontalAdvance(QString::fromUtf8(l.text)), room)
            << l.field << ": " << l.text;
    }
    EXPECT_EQ(m_frame->findChildren<QToolBar*>().size(), 0);
    EXPECT_EQ(m_frame->findChild<QStatusBar*>(), nullptr);

    m_frame->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->visibility() == QWindow::Minimized; }));
    m_frame->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->visibility() == QWindow::Windowed; }));
    EXPECT_EQ(window->size(), size);
}

// The menu bar's titles, left to right, and the menu each opens under itself by its
// underlined letter, as the user sees them.
TEST_F(MainFrame, MenuTexts) {
    const struct {
        Qt::Key letter = Qt::Key_unknown;
        const char* title = nullptr;
        QStringList items; // a separator as "-"
    } menus[] = {
        {Qt::Key_F,
         "ファイル(&F)",
         {QStringLiteral("親機を探してアップデート(&U)"), QStringLiteral("-"),
          QStringLiteral("アプリケーションの終了(&X)")}},
        {Qt::Key_H, "ヘルプ(&H)", {QStringLiteral("バージョン情報(&A)...")}},
    };
    QMenuBar* bar = m_frame->menuBar();
    const QList<QAction*> titles = bar->actions();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_LT(bar->actionGeometry(titles[0]).right(), bar->actionGeometry(titles[1]).left());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(menus[i].title);
        EXPECT_EQ(titles[i]->text(), QString::fromUtf8(menus[i].title));
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(titles[i])));

        QTest::keyClick(m_frame, menus[i].letter, Qt::AltModifier);
        QMenu* open = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return open != nullptr && open->isVisible();
        }));
        QStringList items;
        for (const QAction* item : open->actions()) {
            if (item->isVisible()) {
                items << (item->isSeparator() ? QStringLiteral("-") : item->text());
            }
        }
        EXPECT_EQ(items.join(u'|').toStdString(), menus[i].items.join(u'|').toStdString());
        const QPoint under = bar->mapToGlobal(bar->actionGeometry(titles[i]).bottomLeft());
        EXPECT_LE((open->pos() - under).manhattanLength(), 2);
        QTest::keyClick(open, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

TEST_F(MainFrame, CaptionNeverChanges) {
    const QSignalSpy changes(m_frame->windowHandle(), &QWindow::windowTitleChanged);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("named.DAT"));
    ASSERT_TRUE(zeltest::WriteFile(file));
    ASSERT_TRUE(m_app->TakeFileName(file));
    RunPendingEvents();
    EXPECT_EQ(m_frame->windowHandle()->title(), QStringLiteral("ZEL-K720T firmware updater"));
    m_app->OnFileNew();
    RunPendingEvents();
    EXPECT_EQ(m_frame->windowHandle()->title(), QStringLiteral("ZEL-K720T firmware updater"));
    EXPECT_EQ(changes.count(), 0);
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
    EXPECT_TRUE(labels.contains(QStringLiteral("Copyright (C) ZEL Home Systems")));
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
    ASSERT_TRUE(m_app->TakeFileName(file));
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
                RunPendingEvents();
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
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_app->GetDocument()->GetPathName().isEmpty(); }));
    EXPECT_EQ(FirmwareText(), before);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_searches, 1);
}

TEST_F(MainFrame, AboutBoxOpensCentredOverTheMainWindowModalToTheWholeApplication) {
    m_frame->move(150, 110);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return m_frame->windowHandle()->framePosition() == QPoint(150, 110); }));
    QPoint centre;
    Qt::WindowModality modality = Qt::NonModal;
    const QWindow* belongsTo = nullptr;
    WithModal([&] { Action("actionAbout")->trigger(); },
              [&](QWidget* modal) {
                  centre = modal->windowHandle()->frameGeometry().center();
                  belongsTo = modal->windowHandle()->transientParent();
                  modality = modal->windowModality();
                  modal->close();
              });
    EXPECT_LE((centre - m_frame->windowHandle()->frameGeometry().center()).manhattanLength(), 1);
    // The main window's dialog, which a display server that places windows itself
    // (Wayland) puts over it.
    EXPECT_EQ(belongsTo, m_frame->windowHandle());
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
        RunPendingEvents();
        EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << name;
    }
}

// After a search that found nothing, File > "親機を探してアップデート" runs the sequence again
// from its search, by the keyboard (Alt+F, then its letter) as by the mouse. While it
// runs, the entry and Exit are off, the window does not close and Ctrl+N does nothing;
// then the entry is on again.
TEST_F(MainFrame, FindAndUpdateSearchesAgainAndKeepsTheGuardsWhileItRuns) {
    EXPECT_TRUE(Action("actionFindAndUpdate")->isEnabled());
    CZELUpdaterView* view = m_frame->GetActiveView();
    struct {
        bool entryOn = true;
        bool exitOn = true;
        bool closed = true;
        int initialUpdatesBefore = -1;
        int initialUpdatesAfter = -2;
        bool again = true;
    } seen;
    m_duringSearch = [&] {
        seen.entryOn = Action("actionFindAndUpdate")->isEnabled();
        seen.exitOn = Action("actionExit")->isEnabled();
        seen.closed = m_frame->close();
        seen.initialUpdatesBefore = view->InitialUpdateCount();
        const auto ctrlN = QKeyCombination(Qt::CTRL | Qt::Key_N).toCombined();
        Action(QStringLiteral("accelerator%1").arg(ctrlN).toLatin1().constData())->trigger();
        seen.initialUpdatesAfter = view->InitialUpdateCount();
        // Asked for again meanwhile: no second sequence inside this one.
        view->SearchAgain();
        seen.again = view->CanSearchAgain();
    };
    ASSERT_TRUE(zeltest::ChooseFromMenu(*m_frame, Qt::Key_F, Qt::Key_U));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_searches == 2 && !view->IsSequenceRunning(); }));
    EXPECT_FALSE(seen.entryOn);
    EXPECT_FALSE(seen.exitOn);
    EXPECT_FALSE(seen.closed);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(seen.initialUpdatesAfter, seen.initialUpdatesBefore);
    EXPECT_FALSE(seen.again);
    EXPECT_TRUE(Action("actionFindAndUpdate")->isEnabled());
    EXPECT_TRUE(Action("actionExit")->isEnabled());
    // And once more, by the mouse's way: the action itself.
    m_duringSearch = nullptr;
    Action("actionFindAndUpdate")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_searches == 3 && !view->IsSequenceRunning(); }));
    QTest::qWait(100);
    EXPECT_EQ(m_searches, 3) << "one request, one search";
    EXPECT_TRUE(m_boxes.Calls().empty());
}

// Before the first paint has begun the sequence there is nothing to search again.
TEST(FindAndUpdate, IsOffBeforeTheFirstSearch) {
    CZELUpdaterDoc doc;
    const CMainFrame frame(doc);
    const auto* entry = frame.findChild<QAction*>(QStringLiteral("actionFindAndUpdate"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_FALSE(frame.GetActiveView()->CanSearchAgain());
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
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("ZEL Home Systems"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("zel-updater"));
    // No display name, or the platform would append it to the fixed captions.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

} // namespace
