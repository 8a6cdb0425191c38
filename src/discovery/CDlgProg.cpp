#include "discovery/CDlgProg.h"

#include "discovery/CUnitFinder.h"
#include "discovery/NotFoundTexts.h"
#include "discovery/SearchResult.h"
#include "discovery/SystemAddressList.h"
#include "discovery/UnitAddress.h"
#include "platform/DialogFrame.h"
#include "platform/TerminalText.h"
#include "platform/Texts.h"
#include "ui_CDlgProg.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimerEvent>

namespace {
constexpr std::uint32_t kBaseUnit = 1;
constexpr std::uint32_t kChildUnit = 2;
constexpr const char* kProgram = "zel-updater";
using platform::Text;
using platform::Tr;
} // namespace

CDlgProg::CDlgProg(std::uint32_t mode, QWidget* parent, CLocalAddressTable::Source interfaces)
    : QDialog(parent), ui(std::make_unique<Ui::CDlgProg>()), m_nMode(mode) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("searchDialog"));
    m_searchingCaption = windowTitle();
    m_searchingButton = ui->cancelButton->text();
    ui->notFoundPanel->hide();
    platform::UseDialogFrame(*this);
    connect(ui->cancelButton, &QPushButton::clicked, this, &CDlgProg::reject);
    connect(ui->addressButton, &QPushButton::clicked, this, &CDlgProg::OnSearchAddress);
    connect(ui->addressField, &QLineEdit::returnPressed, this, &CDlgProg::OnSearchAddress);
    connect(ui->addressField, &QLineEdit::textEdited, ui->addressMessage, &QLabel::clear);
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
        // Kept in 16 bits: past 1170 interfaces the product would not fit.
        m_nTickLimit = static_cast<std::int16_t>(std::min<std::int64_t>(
            std::int64_t{m_nInterfaceCount} * kTicksPerInterface, kLongestTickLimit));
    }
    BeginSearch(m_nInterfaceCount, m_pInterfaceTable);
    return true;
}

void CDlgProg::BeginSearch(std::int32_t count, const InterfaceAddress* table) {
    m_nTickCount = 0;
    m_searchedCount = count;
    ui->progressBar->setRange(0, m_nTickLimit);
    ui->progressBar->setValue(0);
    // Precise: the ticks add up to the time limit.
    m_nTimerId = startTimer(m_tickPeriod, Qt::PreciseTimer);
    m_pFinder->Start(m_nMode, 0, count, table);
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
            ShowNotFound();
        }
    }
    m_lock.release();
}

void CDlgProg::ShowNotFound() {
    const std::vector<SystemAddressRow> links = ReadLocalLinks();
    m_cause = NotFoundCause::Diagnose(m_pFinder->PortError(), m_searchedCount, links,
                                      m_pFinder->Traffic());
    ui->causeLabel->setText(NotFoundCauseText(m_cause));
    if (m_typedSearch) {
        ui->addressMessage->setText(NoAnswerMessage(m_typedTarget.address));
    }
    ui->notFoundPanel->show();
    // The panel makes the dialog taller: centred again, as when it opened.
    adjustSize();
    platform::CentreOverMainWindow(*this);
    // Also for a user who started the program from a terminal, in one write.
    const std::string hint =
        NotFoundHint(kProgram, m_cause, platform::TerminalText(platform::LocaleIsUtf8())) + '\n';
    std::fputs(hint.c_str(), stderr);
}

void CDlgProg::OnSearchAddress() {
    // Only the not-found state offers the field; the lock keeps a tick out meanwhile.
    if (m_nTimerId != 0 || ui->notFoundPanel->isHidden()) {
        return;
    }
    m_lock.acquire();
    // The computer's own subnets, and the table's for a table that stands in for them.
    std::vector<InterfaceAddress> subnets(m_pInterfaceTable,
                                          m_pInterfaceTable + std::max(m_nInterfaceCount, 0));
    const std::vector<InterfaceAddress> own = AddressesOf(ReadLocalLinks());
    subnets.insert(subnets.end(), own.begin(), own.end());
    const UnitAddressCheck check =
        CheckUnitAddress(ui->addressField->text().trimmed().toStdString(), subnets);
    if (check.problem != UnitAddressProblem::None) {
        // Nothing is sent: the user corrects the address.
        ui->addressMessage->setText(UnitAddressMessage(check));
        ui->addressField->setFocus();
        ui->addressField->selectAll();
        m_lock.release();
        return;
    }
    // A new finder: whatever the last one took in after the time was up is never taken
    // over, and its worker is gone before the new socket takes the port.
    m_pFinder->Stop();
    m_pFinder.reset();
    m_pFinder = std::make_unique<CUnitFinder>();
    m_typedTarget = UnicastTarget(check.address);
    m_typedSearch = true;

    // The searching state again, as for one interface.
    ui->notFoundPanel->hide();
    ui->addressMessage->clear();
    m_strLine1.clear();
    m_strLine2 = m_nMode == kBaseUnit    ? Tr(Text::SearchingBaseUnit)
                 : m_nMode == kChildUnit ? Tr(Text::SearchingChildUnit)
                                         : QString();
    m_strLine3 = Tr(Text::PleaseWait);
    setWindowTitle(m_searchingCaption);
    ui->cancelButton->setText(m_searchingButton);
    UpdateData();
    adjustSize();
    m_nTickLimit = kTicksPerInterface;
    BeginSearch(1, &m_typedTarget);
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
