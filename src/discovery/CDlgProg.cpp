#include "discovery/CDlgProg.h"

#include "discovery/CUnitFinder.h"
#include "discovery/FirewallHint.h"
#include "discovery/SearchResult.h"
#include "platform/DialogTemplate.h"
#include "platform/StringTable.h"

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

namespace {
constexpr int kTemplateId = 132;
constexpr int kLine1 = 1017;
constexpr int kLine2 = 1018;
constexpr int kLine3 = 1019;
constexpr int kProgressBar = 1020;
constexpr int kButton = 1021;

constexpr std::uint32_t kBaseUnit = 1;
constexpr std::uint32_t kChildUnit = 2;

enum : unsigned {
    kSearchingBase = 140,
    kPleaseWait = 141,
    kBaseNotFoundLine1 = 142,
    kPressToGoBack = 143,
    kBaseNotFoundLine3 = 144,
    kGoBack = 145,
    kBaseNotFoundCaption = 146,
    kSearchingChild = 149,
    kChildNotFoundCaption = 150,
    kChildNotFoundLine1 = 151,
    kChildNotFoundLine3 = 152,
};
} // namespace

CDlgProg::CDlgProg(std::uint32_t mode, QWidget* parent, CLocalAddressTable::Source interfaces)
    : QDialog(parent), m_nMode(mode) {
    setObjectName(QStringLiteral("searchDialog"));
    if (const auto tmpl = platform::DialogTemplate::Load(kTemplateId)) {
        const platform::DialogForm form = platform::DialogForm::BuildDialog(*tmpl, this);
        m_progress = form.Control<QProgressBar>(kProgressBar);
        m_button = form.Control<QPushButton>(kButton);
        m_line[0] = form.Control<QLabel>(kLine1);
        m_line[1] = form.Control<QLabel>(kLine2);
        m_line[2] = form.Control<QLabel>(kLine3);
    }
    if (m_button != nullptr) {
        connect(m_button, &QPushButton::clicked, this, &CDlgProg::reject);
    }
    if (mode == kBaseUnit) {
        m_strLine2 = platform::LoadString(kSearchingBase);
    } else if (mode == kChildUnit) {
        m_strLine2 = platform::LoadString(kSearchingChild);
    }
    m_strLine3 = platform::LoadString(kPleaseWait);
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
    if (m_progress != nullptr) {
        m_progress->setRange(0, m_nTickLimit);
        m_progress->setValue(0);
    }
    m_nTimerId = startTimer(m_tickPeriod);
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
        if (m_progress != nullptr) {
            m_progress->setValue(m_progress->value() + 1);
        }
        ++m_nTickCount;
        if (m_nTickCount >= m_nTickLimit) {
            StopTimer();
            m_strLine2 = platform::LoadString(kPressToGoBack);
            if (m_button != nullptr) {
                m_button->setText(platform::LoadString(kGoBack));
            }
            QString caption;
            if (m_nMode == kBaseUnit) {
                m_strLine1 = platform::LoadString(kBaseNotFoundLine1);
                m_strLine3 = platform::LoadString(kBaseNotFoundLine3);
                caption = platform::LoadString(kBaseNotFoundCaption);
            } else if (m_nMode == kChildUnit) {
                m_strLine1 = platform::LoadString(kChildNotFoundLine1);
                m_strLine3 = platform::LoadString(kChildNotFoundLine3);
                caption = platform::LoadString(kChildNotFoundCaption);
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
    const QString* texts[] = {&m_strLine1, &m_strLine2, &m_strLine3};
    for (int i = 0; i < 3; ++i) {
        if (m_line[i] != nullptr) {
            m_line[i]->setText(*texts[i]);
        }
    }
}
