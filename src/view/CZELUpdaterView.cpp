#include "view/CZELUpdaterView.h"

#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/AddressText.h"
#include "platform/ProgressPosition.h"
#include "ui_CZELUpdaterView.h"
#include "view/PumpMessages.h"

#include <QTimer>

namespace {
constexpr std::uint32_t kBaseUnit = 1;
constexpr int kPayloadSize = static_cast<int>(UpdateImage::kPayloadSize);
} // namespace

CZELUpdaterView::CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CZELUpdaterView>()), m_doc(doc),
      m_searchStep([this] {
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
    m_doc.AddView(this);
}

CZELUpdaterView::~CZELUpdaterView() {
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
    // One paint, of the part of the bar that changed: the view's own part of it finds the
    // skip flag and draws nothing, the bar shows the new position.
    const QRect changed =
        platform::SetProgressPosition(*ui->progressBar, static_cast<int>(m_doc.GetSentBytes()));
    m_bSkipNextDraw = true;
    repaint(changed.isEmpty() ? ui->progressBar->geometry() : changed);
    PumpMessages();
}

void CZELUpdaterView::WhileRequestWaits() {
    PumpMessages();
}

void CZELUpdaterView::OnUpdate() {
    update();
}
