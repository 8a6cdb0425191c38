#include "view/CZELUpdaterView.h"

#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/DialogTemplate.h"
#include "view/PumpMessages.h"

#include <QLineEdit>
#include <QProgressBar>

namespace {
constexpr int kFormId = 131;
constexpr int kAddressEdit = 1001;
constexpr int kProgressBar = 1014;
constexpr int kFirmwareEdit = 1015;
} // namespace

CZELUpdaterView::CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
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
