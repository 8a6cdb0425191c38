#include "app/CMainFrame.h"

#include "app/Commands.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/Texts.h"
#include "platform/widgets/AppIcon.h"
#include "platform/widgets/DialogFrame.h"
#include "view/CZELUpdaterView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>

namespace {
using platform::Text;
using platform::Tr;
constexpr int kIconId = 128;

struct Accelerator {
    QKeyCombination keys;
    unsigned command = 0;
};

// Accelerator table 128.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},         {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},         {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},       {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},   {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE}, {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
};
} // namespace

CMainFrame::CMainFrame(CZELUpdaterDoc& doc) : m_view(new CZELUpdaterView(doc, this)) {
    setObjectName(QStringLiteral("mainFrame"));
    // Caption with system menu and minimise box; no maximise box and, with the fixed
    // size set by ResizeParentToFit, no sizing border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(Tr(Text::DocumentTemplate).section(u'\n', 0, 0));
    m_view->SetLeastWidth(platform::WidthForTitle(windowTitle()));
    setWindowIcon(platform::LoadIcon(kIconId));
    setCentralWidget(m_view);
    CreateMenu();
    CreateAccelerators();
    connect(m_view, &CZELUpdaterView::SequenceRunningChanged, this,
            [this](bool running) { EnableCommands(running); });
}

void CMainFrame::CreateMenu() {
    // In the window, not in a desktop-wide menu bar, so it looks the same everywhere.
    menuBar()->setNativeMenuBar(false);
    QMenu* file = menuBar()->addMenu(Tr(Text::FileMenu));
    file->setObjectName(QStringLiteral("menuFile"));
    // After a search that found nothing, or a list left: the whole sequence again.
    m_findAndUpdate = file->addAction(Tr(Text::FindAndUpdateItem));
    m_findAndUpdate->setObjectName(QStringLiteral("actionFindAndUpdate"));
    m_findAndUpdate->setEnabled(m_view->CanSearchAgain());
    connect(m_findAndUpdate, &QAction::triggered, m_view, &CZELUpdaterView::SearchAgain);
    file->addSeparator();
    QAction* exit = file->addAction(Tr(Text::ExitItem));
    exit->setObjectName(QStringLiteral("actionExit"));
    connect(exit, &QAction::triggered, this, [this] { OnCommand(ID_APP_EXIT); });
    OffWhileUpdating(exit);

    QMenu* help = menuBar()->addMenu(Tr(Text::HelpMenu));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* about = help->addAction(Tr(Text::AboutItem));
    about->setObjectName(QStringLiteral("actionAbout"));
    connect(about, &QAction::triggered, this, [this] { OnCommand(ID_APP_ABOUT); });
    // A modal box opened between blocks would hold the transfer until it is closed.
    OffWhileUpdating(about);
}

void CMainFrame::OffWhileUpdating(QAction* action) {
    m_offWhileUpdating.push_back(action);
    action->setEnabled(!IsUpdating());
}

void CMainFrame::EnableCommands(bool updating) {
    for (QAction* action : m_offWhileUpdating) {
        action->setEnabled(!updating);
    }
    m_findAndUpdate->setEnabled(m_view->CanSearchAgain());
}

void CMainFrame::CreateAccelerators() {
    for (const Accelerator& a : kAccelerators) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("accelerator%1").arg(a.keys.toCombined()));
        action->setShortcut(QKeySequence(a.keys));
        action->setShortcutContext(Qt::WindowShortcut);
        const unsigned command = a.command;
        connect(action, &QAction::triggered, this, [this, command] { OnAccelerator(command); });
        addAction(action);
    }
}

void CMainFrame::OnAccelerator(unsigned id) {
    // Keys are taken as commands only by the main loop, not while the update sequence
    // lets window messages through: a new document then would reset the form under it.
    if (m_view->IsSequenceRunning()) {
        return;
    }
    OnCommand(id);
}

void CMainFrame::OnCommand(unsigned id) {
    switch (id) {
    case ID_APP_EXIT:
        close();
        break;
    case ID_APP_ABOUT:
        // However it is asked for: its modal loop would hold the update.
        if (!IsUpdating()) {
            emit AppCommand(id);
        }
        break;
    case ID_FILE_NEW:
        emit AppCommand(id);
        break;
    case ID_FILE_OPEN: // the document opens nothing
    case ID_FILE_SAVE: // the document stores nothing, so nothing is written anywhere
    default:           // edit and pane commands: no handler
        break;
    }
}

void CMainFrame::ResizeParentToFit() {
    // The view has the form's fixed size, so the frame's hint is the form plus the menu.
    setFixedSize(sizeHint());
}

bool CMainFrame::IsUpdating() const {
    return CZELUpdaterDoc::IsTransferBusy() || m_view->IsSequenceRunning();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Dropped, not deferred: the sequence closes the window itself when it is done. The
    // user is told, so that a window that stays does not pass for one that hangs.
    if (IsUpdating()) {
        event->ignore();
        m_view->ShowCloseRefused();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A dropped file would re-initialise the view under the transfer, or open a box.
    if (event->mimeData()->hasUrls() && !IsUpdating()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // A drag that was taken before the update began is refused when it ends during it.
    if (IsUpdating()) {
        event->ignore();
        return;
    }
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            emit FileDropped(url.toLocalFile());
            break;
        }
    }
    event->acceptProposedAction();
}
