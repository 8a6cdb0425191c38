#include "view/CZELUpdaterView.h"

#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/DialogTemplate.h"
#include "view/PumpMessages.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

namespace {
constexpr int kFormId = 131;
constexpr int kAddressEdit = 1001;
constexpr int kProgressBar = 1014;
constexpr int kFirmwareEdit = 1015;
constexpr std::uint32_t kBaseUnit = 1;
} // namespace

CZELUpdaterView::CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_searchStep(SearchWithDialog) {
    setObjectName(QStringLiteral("updaterView"));
    if (const auto tmpl = platform::DialogTemplate::Load(kFormId)) {
        const platform::DialogForm form = platform::DialogForm::Build(*tmpl, this);
        m_addressEdit = form.Control<QLineEdit>(kAddressEdit);
        m_firmwareEdit = form.Control<QLineEdit>(kFirmwareEdit);
        m_progress = form.Control<QProgressBar>(kProgressBar);
        m_formSize = form.PixelSize();
    }
    setFixedSize(m_formSize);
    m_doc.AddView(this);
}

CZELUpdaterView::~CZELUpdaterView() {
    m_doc.RemoveView(this);
}

void CZELUpdaterView::OnInitialUpdate() {
    UpdateData();
    update();
    m_doc.SetProgressView(this);
    if (m_progress != nullptr) {
        m_progress->setRange(0, static_cast<int>(UpdateImage::kPayloadSize));
        m_progress->setEnabled(true);
        m_progress->setVisible(true);
    }
    m_strFirmware = m_doc.GetVersionText();
    UpdateData();
}

void CZELUpdaterView::UpdateData() {
    // Setting an unchanged text would reset the field's scroll position; skip it.
    if (m_addressEdit != nullptr && m_addressEdit->text() != m_strAddress) {
        m_addressEdit->setText(m_strAddress);
    }
    if (m_firmwareEdit != nullptr && m_firmwareEdit->text() != m_strFirmware) {
        m_firmwareEdit->setText(m_strFirmware);
    }
}

void CZELUpdaterView::paintEvent(QPaintEvent* /*event*/) {
    OnDraw();
}

void CZELUpdaterView::OnDraw() {
    // A minimised window's first paint comes when it is restored.
    if (!m_bSequenceStarted && !window()->isMinimized()) {
        m_bSequenceStarted = true;
        m_bSequenceRunning = true;
        // Right after this paint, not inside it: a modal loop opened in a paint handler
        // breaks as soon as the window repaints.
        QTimer::singleShot(0, this, &CZELUpdaterView::RunUpdateSequence);
    }
    if (m_bSkipNextDraw) {
        m_bSkipNextDraw = false;
        return;
    }
    m_strFirmware = m_doc.GetVersionText();
    if (m_progress != nullptr) {
        m_progress->setValue(static_cast<int>(m_doc.GetSentBytes()));
    }
    UpdateData();
}

std::uint32_t CZELUpdaterView::SearchWithDialog() {
    CDlgProg dialog(kBaseUnit, nullptr);
    dialog.exec();
    return dialog.GetFoundAddress();
}

QString CZELUpdaterView::FormatAddress(std::uint32_t address) {
    return QString::asprintf("%u.%u.%u.%u", (address >> 24) & 0xFFU, (address >> 16) & 0xFFU,
                             (address >> 8) & 0xFFU, address & 0xFFU);
}

void CZELUpdaterView::RunUpdateSequence() {
    // Until it returns, close requests are refused: it still uses the view and document.
    m_bSequenceRunning = true;

    if (m_progress != nullptr) {
        m_progress->setRange(0, static_cast<int>(UpdateImage::kPayloadSize));
        m_progress->setValue(0);
    }
    const std::uint32_t address = m_searchStep();
    if (address == 0) {
        m_bSequenceRunning = false;
        return; // nothing found: the window stays open
    }
    m_strAddress = FormatAddress(address);
    UpdateData();
    repaint();
    PumpMessages();
    m_doc.SendImage(address);
    // Queued: handled once the sequence has returned, by the main loop.
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
    m_bSequenceRunning = false;
}

void CZELUpdaterView::RefreshProgress() {
    if (m_progress == nullptr) {
        return;
    }
    m_progress->setValue(static_cast<int>(m_doc.GetSentBytes()));
    update(m_progress->geometry());
    m_bSkipNextDraw = true;
    repaint(m_progress->geometry());
    PumpMessages();
}

void CZELUpdaterView::OnUpdate() {
    update();
}
