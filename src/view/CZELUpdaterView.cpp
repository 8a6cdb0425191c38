#include "view/CZELUpdaterView.h"

#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/AddressText.h"
#include "platform/Texts.h"
#include "platform/widgets/ProgressPosition.h"
#include "ui_CZELUpdaterView.h"
#include "view/PumpMessages.h"
#include "view/VersionQuestion.h"

#include <algorithm>

#include <QEvent>
#include <QLayout>

namespace {
using platform::Text;
using platform::Tr;
constexpr std::uint32_t kBaseUnit = 1;
constexpr int kPayloadSize = static_cast<int>(UpdateImage::kPayloadSize);

void SetIfChanged(QLineEdit& field, const QString& text) {
    // Setting an unchanged text would reset the field's scroll position; skip it.
    if (field.text() != text) {
        field.setText(text);
    }
}
} // namespace

CZELUpdaterView::CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CZELUpdaterView>()), m_doc(doc),
      m_progressPacer([this](const QRect& area) { PaintProgress(area); }),
      m_searchStep([this] { return SearchWithDialog(); }) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("updaterView"));
    // The read-only fields lie on the form's own background, as labels would.
    for (QLineEdit* field :
         {ui->firmwareEdit, ui->addressEdit, ui->unitVersionEdit, ui->transferStatusEdit}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        field->setPalette(palette);
    }
    // The status line changes at every block: it paints its own background, so that its
    // paints are no paints of the view, which draws the form from the document.
    ui->transferStatusEdit->setAutoFillBackground(true);
    // Every paint of the bar counts for its pacing: the whole window's paint right before
    // the first block already shows the empty bar.
    ui->progressBar->installEventFilter(this);
    m_closeRefused.setSingleShot(true);
    // Its whole time: a coarse timer may end it a twentieth early.
    m_closeRefused.setTimerType(Qt::PreciseTimer);
    m_closeRefused.setInterval(kCloseRefusedShown);
    connect(&m_closeRefused, &QTimer::timeout, this, [this] { UpdateStatusLine(); });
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
    SetIfChanged(*ui->addressEdit, m_strAddress);
    SetIfChanged(*ui->firmwareEdit, m_strFirmware);
    SetIfChanged(*ui->unitVersionEdit, m_strUnitVersion);
    SetIfChanged(*ui->transferStatusEdit, m_strStatus);
}

void CZELUpdaterView::SetUnitSearchStep(std::function<SearchResult()> step) {
    m_searchStep = [this, step = std::move(step)] {
        m_foundUnit = step();
        return m_foundUnit.address;
    };
}

void CZELUpdaterView::SetSequenceRunning(bool running) {
    if (m_bSequenceRunning != running) {
        m_bSequenceRunning = running;
        emit SequenceRunningChanged(running);
    }
}

void CZELUpdaterView::paintEvent(QPaintEvent* /*event*/) {
    OnDraw();
}

void CZELUpdaterView::OnDraw() {
    // A minimised window's first paint comes when it is restored.
    if (!m_bSequenceStarted && !window()->isMinimized()) {
        m_bSequenceStarted = true;
        SetSequenceRunning(true);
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

void CZELUpdaterView::SearchAgain() {
    if (!CanSearchAgain()) {
        return;
    }
    // Running from now on: the menu's commands are off, close requests refused.
    SetSequenceRunning(true);
    // Not inside the menu's own handling: the dialog's modal loop comes after it.
    QTimer::singleShot(0, this, &CZELUpdaterView::RunUpdateSequence);
}

std::uint32_t CZELUpdaterView::SearchWithDialog() {
    CDlgProg dialog(kBaseUnit, nullptr);
    dialog.exec();
    m_foundUnit = dialog.GetFoundUnit();
    return dialog.GetFoundAddress();
}

void CZELUpdaterView::RunUpdateSequence() {
    // Until it returns, close requests are refused: it still uses the view and document.
    SetSequenceRunning(true);

    ui->progressBar->setRange(0, kPayloadSize);
    ui->progressBar->setValue(0);
    const std::uint32_t address = m_searchStep();
    if (address == 0) {
        SetSequenceRunning(false);
        return; // nothing found: the window stays open
    }
    m_strAddress = platform::AddressText(address);
    // Once the unit has said which version it runs: what it has, and what it gets.
    if (m_foundUnit.address == address) {
        m_strUnitVersion = Tr(Text::UnitVersionChange)
                               .arg(CZELUpdaterDoc::FormatVersionText(m_foundUnit.version),
                                    CZELUpdaterDoc::FormatVersionText(m_doc.GetVersion()));
    }
    UpdateData();
    repaint();
    PumpMessages();
    if (!MayUpdate(address)) {
        SetSequenceRunning(false);
        return;
    }
    // Nothing between the gate and the first block lets a message through.
    if (m_transferGate && !m_transferGate()) {
        m_closing = true;
        SetSequenceRunning(false);
        return; // the program ends; it sends nothing now
    }
    m_doc.SendImage(address);
    CloseAfterSequence();
    SetSequenceRunning(false);
}

bool CZELUpdaterView::MayUpdate(std::uint32_t address) {
    // A search that did not say which version the unit runs leaves nothing to ask about.
    if (m_foundUnit.address != address ||
        VersionQuestion::MayInstall(m_foundUnit.version, m_doc.GetVersion())) {
        return true;
    }
    // A signal that ended the question's loop is no answer: the program just ends.
    if (m_ending && m_ending()) {
        return false;
    }
    emit UpdateDeclined(address, VersionQuestion::DeclinedReason(
                                     ChangeOf(m_foundUnit.version, m_doc.GetVersion())));
    VersionQuestion::TellNothingSent();
    // As after an update.
    CloseAfterSequence();
    return false;
}

void CZELUpdaterView::CloseAfterSequence() {
    m_closing = true;
    // Queued: handled once the sequence has returned, by the main loop.
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

void CZELUpdaterView::RefreshProgress() {
    // The bar moves at every refresh but is painted at most once a display frame, and at
    // once when it is full; the events between blocks are let through every time.
    const std::uint32_t sent = m_doc.GetSentBytes();
    // The status line follows the bar: it is set when the bar is painted, not at every
    // block, as each new text costs a paint of its own.
    m_progressPacer.Move(*ui->progressBar, static_cast<int>(sent),
                         sent >= UpdateImage::kPayloadSize);
    PumpMessages();
}

void CZELUpdaterView::UpdateStatusLine() {
    QString text;
    if (m_closeRefused.isActive()) {
        text = Tr(Text::CannotCloseNow);
    } else if (m_transferBegun) {
        // While block n waits for its answer the count of bytes sent is n blocks: the
        // block on its way is n + 1 of 32, and after the last one 32 of 32.
        const std::uint32_t block = std::min(
            m_doc.GetSentBytes() / UpdateImage::kBlockPayloadSize + 1, UpdateImage::kBlockCount);
        text = Tr(Text::BlockOfBlocks).arg(block).arg(UpdateImage::kBlockCount);
        if (m_sending) {
            text = Tr(Text::WhileSending).arg(text, Tr(Text::KeepPowerOn));
        }
    }
    m_strStatus = text;
    SetIfChanged(*ui->transferStatusEdit, m_strStatus);
}

void CZELUpdaterView::SetLeastWidth(int width) {
    // The bar spans the form between its margins: the form is that much wider than the bar.
    const QMargins margins = layout()->contentsMargins();
    ui->progressBar->setMinimumWidth(
        std::max(ui->progressBar->minimumWidth(), width - margins.left() - margins.right()));
}

void CZELUpdaterView::ShowCloseRefused() {
    m_closeRefused.start();
    UpdateStatusLine();
}

void CZELUpdaterView::PaintProgress(const QRect& area) {
    UpdateStatusLine();
    // The view's own part of this paint finds the flag and draws nothing; the bar shows
    // its new position.
    m_bSkipNextDraw = true;
    repaint(area);
    // A hidden or minimised window paints nothing now: its next real paint must not be
    // skipped for it.
    m_bSkipNextDraw = false;
}

void CZELUpdaterView::TransferStarted(std::uint32_t /*address*/) {
    m_transferBegun = true;
    m_sending = true;
    UpdateStatusLine();
    QStringList said;
    for (const QString& line : {m_strAddress, m_strUnitVersion, m_strStatus}) {
        if (!line.isEmpty()) {
            said << line;
        }
    }
    m_announcer.Announce(said.join(u'\n'));
}

void CZELUpdaterView::TransferEnded(std::uint32_t /*address*/, const TransferOutcome& outcome) {
    m_sending = false;
    UpdateStatusLine();
    // After a refused block no refresh follows: the position the bar holds is on screen
    // before the failure is reported. After a success the last refresh paints it.
    if (!outcome.success) {
        m_progressPacer.Flush();
    }
}

void CZELUpdaterView::WhileRequestWaits() {
    UpdateStatusLine();
    PumpMessages();
}

void CZELUpdaterView::OnUpdate() {
    update();
}
