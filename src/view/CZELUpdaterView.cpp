#include "view/CZELUpdaterView.h"

#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/AddressText.h"
#include "platform/ProgressPosition.h"
#include "ui_CZELUpdaterView.h"
#include "view/PumpMessages.h"

#include <QEvent>
#include <QTimer>

namespace {
constexpr std::uint32_t kBaseUnit = 1;
constexpr int kPayloadSize = static_cast<int>(UpdateImage::kPayloadSize);
} // namespace

CZELUpdaterView::CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CZELUpdaterView>()), m_doc(doc),
      m_progressPacer([this](const QRect& area) { PaintProgress(area); }), m_searchStep([this] {
          m_foundUnit = SearchWithDialog();
          return m_foundUnit.address;
      }) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("updaterView"));
    // The read-only fields lie on the form's own background, as labels would.
    for (QLineEdit* field : {ui->firmwareEdit, ui->addressEdit}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        field->setPalette(palette);
    }
    // Every paint of the bar counts for its pacing: the whole window's paint right before
    // the first block already shows the empty bar.
    ui->progressBar->installEventFilter(this);
    m_doc.AddView(this);
    m_doc.AddTransferObserver(this);
}

bool CZELUpdaterView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->progressBar && event->type() == QEvent::Paint) {
        m_progressPacer.Painted();
    }
    return QWidget::eventFilter(watched, event);
}

CZELUpdaterView::~CZELUpdaterView() {
    m_doc.RemoveTransferObserver(this);
    m_doc.RemoveView(this);
}

void CZELUpdaterView::OnInitialUpdate() {
    ++m_initialUpdates;
    UpdateData();
    update();
    m_doc.SetProgressView(this);
    ui->progressBar->setRange(0, kPayloadSize);
    ui->progressBar->setEnabled(true);
    ui->progressBar->setVisible(true);
    m_strFirmware = m_doc.GetVersionText();
    UpdateData();
}

void CZELUpdaterView::UpdateData() {
    // Setting an unchanged text would reset the field's scroll position; skip it.
    if (ui->addressEdit->text() != m_strAddress) {
        ui->addressEdit->setText(m_strAddress);
    }
    if (ui->firmwareEdit->text() != m_strFirmware) {
        ui->firmwareEdit->setText(m_strFirmware);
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
    // Inside a paint the bar must not paint itself at once: its new part is painted next.
    update(platform::SetProgressPosition(*ui->progressBar, static_cast<int>(m_doc.GetSentBytes())));
    UpdateData();
}

SearchResult CZELUpdaterView::SearchWithDialog() {
    CDlgProg dialog(kBaseUnit, nullptr);
    dialog.exec();
    return dialog.GetFoundUnit();
}

void CZELUpdaterView::RunUpdateSequence() {
    // Until it returns, close requests are refused: it still uses the view and document.
    m_bSequenceRunning = true;

    ui->progressBar->setRange(0, kPayloadSize);
    ui->progressBar->setValue(0);
    const std::uint32_t address = m_searchStep();
    if (address == 0) {
        m_bSequenceRunning = false;
        return; // nothing found: the window stays open
    }
    m_strAddress = platform::AddressText(address);
    UpdateData();
    repaint();
    PumpMessages();
    // Nothing between the gate and the first block lets a message through.
    if (m_transferGate && !m_transferGate()) {
        m_bSequenceRunning = false;
        return; // the program ends; it sends nothing now
    }
    m_doc.SendImage(address);
    // Queued: handled once the sequence has returned, by the main loop.
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
    m_bSequenceRunning = false;
}

void CZELUpdaterView::RefreshProgress() {
    // The bar moves at every refresh but is painted at most once a display frame, and at
    // once when it is full; the events between blocks are let through every time.
    const std::uint32_t sent = m_doc.GetSentBytes();
    m_progressPacer.Move(*ui->progressBar, static_cast<int>(sent),
                         sent >= UpdateImage::kPayloadSize);
    PumpMessages();
}

void CZELUpdaterView::PaintProgress(const QRect& area) {
    // The view's own part of this paint finds the flag and draws nothing; the bar shows
    // its new position.
    m_bSkipNextDraw = true;
    repaint(area);
    // A hidden or minimised window paints nothing now: its next real paint must not be
    // skipped for it.
    m_bSkipNextDraw = false;
}

void CZELUpdaterView::TransferStarted(std::uint32_t /*address*/) {}

void CZELUpdaterView::TransferEnded(std::uint32_t /*address*/, const TransferOutcome& outcome) {
    // After a refused block no refresh follows: the position the bar holds is on screen
    // before the failure is reported. After a success the last refresh paints it.
    if (!outcome.success) {
        m_progressPacer.Flush();
    }
}

void CZELUpdaterView::WhileRequestWaits() {
    PumpMessages();
}

void CZELUpdaterView::OnUpdate() {
    update();
}
