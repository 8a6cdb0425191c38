#include "discovery/CDlgProg.h"

#include "discovery/CUnitFinder.h"
#include "discovery/FirewallHint.h"
#include "discovery/SearchResult.h"
#include "platform/DialogFrame.h"
#include "platform/Texts.h"
#include "ui_CDlgProg.h"

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimerEvent>

namespace {
constexpr std::uint32_t kBaseUnit = 1;
constexpr std::uint32_t kChildUnit = 2;
using platform::Text;
using platform::Tr;
} // namespace

CDlgProg::CDlgProg(std::uint32_t mode, QWidget* parent, CLocalAddressTable::Source interfaces)
    : QDialog(parent), ui(std::make_unique<Ui::CDlgProg>()), m_nMode(mode) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("searchDialog"));
    platform::UseDialogFrame(*this);
    connect(ui->cancelButton, &QPushButton::clicked, this, &CDlgProg::reject);
    if (mode == kBaseUnit) {
        m_strLine2 = Tr(Text::SearchingBaseUnit);
    } else if (mode == kChildUnit) {
        m_strLine2 = Tr(Text::SearchingChildUnit);
    }
    m_strLine3 = Tr(Text::PleaseWait);
    m_pFinder = std::make_unique<CUnitFinder>();
    m_pAddressTable = interfaces ? std::make_unique<CLocalAddressTable>(std::move(interfaces))
                                 : std::make_unique<CLocalAddressTable>();
}

CDlgProg::~CDlgProg() {
    // A dialog that never reached its cancel path must not leave the finder's worker
    // running out its passes: the finder's destructor would wait for them.
    m_pFinder->Stop();
    // The finder's worker reads the table: the finder goes first.
    m_pFinder.reset();
    m_pAddressTable.reset();
}

void CDlgProg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per dialog, when it first appears, as the dialog's initialisation.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

bool CDlgProg::OnInitDialog() {
    UpdateData();
    m_pAddressTable->Read(m_nInterfaceCount, m_pInterfaceTable);
    if (m_nInterfaceCount > 0) {
        // 16 bits, as the limit is kept.
        m_nTickLimit = static_cast<std::int16_t>(m_nInterfaceCount * kTicksPerInterface);
    }
    ui->progressBar->setRange(0, m_nTickLimit);
    ui->progressBar->setValue(0);
    // Precise: the ticks add up to the time limit.
    m_nTimerId = startTimer(m_tickPeriod, Qt::PreciseTimer);
    m_pFinder->Start(m_nMode, 0, m_nInterfaceCount, m_pInterfaceTable);
    return true;
}

void CDlgProg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nTimerId && m_nTimerId != 0) {
        OnTimer();
    }
}

void CDlgProg::StopTimer() {
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
}

void CDlgProg::OnTimer() {
    m_lock.acquire();
    SearchResult result;
    m_pFinder->GetResult(result);
    if (result.address != 0) {
        m_nFoundAddress = result.address;
        StopTimer();
        // Queued, not called: the cancel path takes the lock this handler holds.
        QCoreApplication::postEvent(
            this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    } else {
        ui->progressBar->setValue(ui->progressBar->value() + 1);
        ++m_nTickCount;
        if (m_nTickCount >= m_nTickLimit) {
            StopTimer();
            m_strLine2 = Tr(Text::PressToGoBack);
            ui->cancelButton->setText(Tr(Text::GoBack));
            QString caption;
            if (m_nMode == kBaseUnit) {
                m_strLine1 = Tr(Text::BaseUnitNotFound);
                m_strLine3 = Tr(Text::ConnectBaseUnitAndRetry);
                caption = Tr(Text::BaseUnitNotFoundCaption);
            } else if (m_nMode == kChildUnit) {
                m_strLine1 = Tr(Text::ChildUnitNotFound);
                m_strLine3 = Tr(Text::ConnectChildUnitAndRetry);
                caption = Tr(Text::ChildUnitNotFoundCaption);
            } else {
                m_strLine1.clear();
                m_strLine3.clear();
            }
            setWindowTitle(caption);
            UpdateData();
            // The texts stay as they are; the likely cause on a Linux desktop goes to
            // standard error, in one write.
            const std::string hint = FirewallHint() + '\n';
            std::fputs(hint.c_str(), stderr);
        }
    }
    m_lock.release();
}

SearchResult CDlgProg::GetFoundUnit() const {
    SearchResult unit;
    if (m_nFoundAddress != 0) {
        m_pFinder->GetResult(unit);
    }
    return unit;
}

void CDlgProg::reject() {
    OnCancel();
}

void CDlgProg::OnCancel() {
    m_lock.acquire();
    StopTimer();
    m_pFinder->Stop();
    m_lock.release();
    QDialog::reject();
}

void CDlgProg::UpdateData() {
    ui->lineLabel1->setText(m_strLine1);
    ui->lineLabel2->setText(m_strLine2);
    ui->lineLabel3->setText(m_strLine3);
}
