#include "app/CMainFrame.h"

#include "image/CZELUpdaterDoc.h"
#include "platform/StringTable.h"
#include "view/CZELUpdaterView.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {
constexpr unsigned kTemplateString = 128;
} // namespace

CMainFrame::CMainFrame(CZELUpdaterDoc& doc) : m_view(new CZELUpdaterView(doc, this)) {
    setObjectName(QStringLiteral("mainFrame"));
    // Caption, minimise box, no maximise box, no sizing border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(platform::LoadString(kTemplateString).section(u'\n', 0, 0));
    setCentralWidget(m_view);
}

void CMainFrame::ResizeParentToFit() {
    // The view has the form's fixed size, so the frame's hint is the form plus the bars.
    setFixedSize(sizeHint());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (CZELUpdaterDoc::IsTransferBusy()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            emit FileDropped(url.toLocalFile());
            break;
        }
    }
    event->acceptProposedAction();
}
