#include "discovery/CDlgProg.h"

#include "discovery/CUnitFinder.h"
#include "discovery/NotFoundCause.h"
#include "discovery/NotFoundTexts.h"
#include "discovery/SearchResult.h"
#include "discovery/SystemAddressList.h"
#include "discovery/UnitAddress.h"
#include "discovery/UnitChoice.h"
#include "platform/AddressText.h"
#include "platform/TerminalText.h"
#include "platform/Texts.h"
#include "platform/widgets/AccessibleLabel.h"
#include "platform/widgets/DialogFrame.h"
#include "ui_CDlgProg.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QTimerEvent>

namespace {
constexpr std::uint32_t kBaseUnit = 1;
constexpr std::uint32_t kChildUnit = 2;
constexpr const char* kProgram = "zel-updater";
constexpr int kColumnGap = 24; // pixels
constexpr int kListedRows = 6;
using platform::Text;
using platform::Tr;
} // namespace

CDlgProg::CDlgProg(std::uint32_t mode, QWidget* parent, CLocalAddressTable::Source interfaces)
    : QDialog(parent), ui(std::make_unique<Ui::CDlgProg>()), m_nMode(mode) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("searchDialog"));
    m_searchingCaption = windowTitle();
    m_searchingButton = ui->cancelButton->text();
    platform::UseDialogFrame(*this);
    connect(ui->cancelButton, &QPushButton::clicked, this, &CDlgProg::OnCancel);
    connect(ui->retryButton, &QPushButton::clicked, this, &CDlgProg::OnSearchAgain);
    connect(ui->addressButton, &QPushButton::clicked, this, &CDlgProg::OnSearchAddress);
    connect(ui->chooseButton, &QPushButton::clicked, this, &CDlgProg::OnChoose);
    ui->unitList->setHeaderLabels(
        {Tr(Text::UnitAddressColumn), Tr(Text::UnitVersionColumn), Tr(Text::UnitInterfaceColumn)});
    connect(ui->unitList, &QTreeWidget::itemDoubleClicked, this, &CDlgProg::OnChoose);
    // The row the arrow keys move to, said as it is reached: a screen reader is not told
    // of it otherwise.
    connect(ui->unitList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        if (row != nullptr && ui->unitList->hasFocus()) {
            m_announcer.Announce(row->data(0, Qt::AccessibleTextRole).toString());
        }
    });
    // Enter in the field searches its address and goes no further: not to the default.
    ui->addressField->installEventFilter(this);
    connect(ui->addressField, &QLineEdit::textEdited, this,
            [this] { platform::AccessibleLabel::SetText(*ui->addressMessage, {}); });
    ShowState();
    if (mode == kBaseUnit) {
        m_strLine2 = Tr(Text::SearchingBaseUnit);
    } else if (mode == kChildUnit) {
        m_strLine2 = Tr(Text::SearchingChildUnit);
    }
    m_strLine3 = Tr(Text::PleaseWait);
    m_pFinder = std::make_unique<CUnitFinder>();
    m_pAddressTable = interfaces ? std::make_unique<CLocalAddressTable>(std::move(interfaces))
                                 : std::make_unique<CLocalAddressTable>();
    if (!platform::CanPlaceWindows()) {
        KeepLargestSize();
    }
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
        // The focus ring shows from the start, not only after the first Tab.
        setAttribute(Qt::WA_KeyboardFocusChange);
        OnInitDialog();
    }
}

bool CDlgProg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->addressField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnSearchAddress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CDlgProg::OnInitDialog() {
    UpdateData();
    SearchEveryInterface();
    return true;
}

void CDlgProg::SearchEveryInterface() {
    m_pAddressTable->Read(m_nInterfaceCount, m_pInterfaceTable);
    m_nTickLimit = kTicksPerInterface;
    if (m_nInterfaceCount > 0) {
        // Kept in 16 bits: past 1170 interfaces the product would not fit.
        m_nTickLimit = static_cast<std::int16_t>(std::min<std::int64_t>(
            std::int64_t{m_nInterfaceCount} * kTicksPerInterface, kLongestTickLimit));
    }
    m_typedSearch = false;
    BeginSearch(m_nInterfaceCount, m_pInterfaceTable);
}

void CDlgProg::BeginSearch(std::int32_t count, const InterfaceAddress* table) {
    m_nTickCount = 0;
    m_firstHeard.reset();
    m_searchedCount = count;
    ui->progressBar->setRange(0, m_nTickLimit);
    ui->progressBar->setValue(0);
    // Precise: the ticks add up to the time limit.
    m_nTimerId = startTimer(m_tickPeriod, Qt::PreciseTimer);
    m_pFinder->Start(m_nMode, 0, count, table);
}

void CDlgProg::RenewFinder() {
    m_pFinder->Stop();
    m_pFinder.reset();
    m_pFinder = std::make_unique<CUnitFinder>();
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
    // A tick that came inside another handler's event loop: the next one does its work.
    if (!m_lock.tryAcquire()) {
        return;
    }
    SearchResult result;
    m_pFinder->GetResult(result);
    if (result.address != 0) {
        TakeUnits(result);
    } else {
        ui->progressBar->setValue(ui->progressBar->value() + 1);
        ++m_nTickCount;
        if (m_nTickCount >= m_nTickLimit) {
            StopTimer();
            SetNotFoundTexts();
            m_state = State::NotFound;
            ShowNotFound();
        }
    }
    Unlock();
}

void CDlgProg::SetNotFoundTexts() {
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
}

void CDlgProg::TakeUnits(const SearchResult& first) {
    // Other units may answer the same round: the finder hears them and then ends.
    const auto now = std::chrono::steady_clock::now();
    if (!m_firstHeard) {
        m_firstHeard = now;
        // Looked at more often until then: the finder ends a few slots after the answer.
        if (m_pFinder->IsRunning()) {
            StopTimer();
            m_nTimerId = startTimer(std::min(m_tickPeriod, kSettlePoll), Qt::PreciseTimer);
        }
    }
    if (m_pFinder->IsRunning() && now - *m_firstHeard < kLongestSettle) {
        return;
    }
    StopTimer();
    std::vector<SearchResult> units = m_pFinder->GetFoundUnits();
    if (units.size() > 1) {
        ShowChoice(std::move(units));
        return;
    }
    m_foundUnit = first;
    m_nFoundAddress = first.address;
    // Queued, not called: the cancel path takes the lock this handler holds. The toolkit
    // makes the Escape its cancel command, and the cancel path ends the dialog with the unit.
    QCoreApplication::postEvent(this,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

void CDlgProg::ShowChoice(std::vector<SearchResult> units) {
    m_state = State::Choosing;
    m_units = std::move(units);
    ListRows(UnitChoiceRows(m_units, ReadSystemAddressRowsOrEmpty()));
    SetChoiceTexts();
    ShowState();
    FitToState();
    // With the focus in the list: why it is there, and the row chosen to begin with.
    const QTreeWidgetItem* first = ui->unitList->currentItem();
    m_announcer.Announce(first != nullptr ? m_strLine1 + u'\n' +
                                                first->data(0, Qt::AccessibleTextRole).toString()
                                          : m_strLine1);
}

void CDlgProg::ListRows(const std::vector<UnitChoiceRow>& rows) {
    ui->unitList->clear();
    for (const UnitChoiceRow& row : rows) {
        auto* item = new QTreeWidgetItem(ui->unitList, // the list owns its rows
                                         QStringList{row.address, row.version, row.interfaceName});
        item->setData(0, Qt::AccessibleTextRole, row.spoken);
    }
    // Room between the columns; the last one takes the rest.
    for (int column = 0; column + 1 < ui->unitList->columnCount(); ++column) {
        ui->unitList->resizeColumnToContents(column);
        ui->unitList->setColumnWidth(column, ui->unitList->columnWidth(column) + kColumnGap);
    }
    // As tall as its rows, up to a few; more scroll.
    const int shown = std::min(static_cast<int>(rows.size()), kListedRows);
    ui->unitList->setFixedHeight(ui->unitList->header()->sizeHint().height() +
                                 shown * ui->unitList->sizeHintForRow(0) +
                                 2 * ui->unitList->frameWidth());
    ui->unitList->setCurrentItem(ui->unitList->topLevelItem(0));
}

void CDlgProg::SetChoiceTexts() {
    m_strLine1 = Tr(Text::SeveralUnitsAnswered);
    m_strLine2.clear();
    m_strLine3.clear();
    setWindowTitle(Tr(Text::SeveralUnitsCaption));
    ui->cancelButton->setText(Tr(Text::GoBack));
    UpdateData();
}

void CDlgProg::OnChoose() {
    const int row = ui->unitList->indexOfTopLevelItem(ui->unitList->currentItem());
    if (m_state != State::Choosing || row < 0 || static_cast<std::size_t>(row) >= m_units.size()) {
        return;
    }
    m_foundUnit = m_units[static_cast<std::size_t>(row)];
    m_nFoundAddress = m_foundUnit.address;
    OnCancel();
}

void CDlgProg::ShowNotFound() {
    const std::vector<SystemAddressRow> links = ReadSystemAddressRowsOrEmpty();
    const NotFoundCause cause = NotFoundCause::Diagnose(m_pFinder->PortError(), m_searchedCount,
                                                        links, m_pFinder->Traffic());
    platform::AccessibleLabel::SetText(*ui->causeLabel, NotFoundCauseText(cause));
    if (m_typedSearch) {
        platform::AccessibleLabel::SetText(*ui->addressMessage,
                                           NoAnswerMessage(m_typedTarget.address));
    }
    ShowState();
    // The panel makes the dialog taller.
    FitToState();
    // Once the focus is on the default button: what the dialog says below its caption.
    QStringList said;
    for (const QLabel* line : {ui->lineLabel1, ui->causeLabel, ui->addressMessage}) {
        if (!line->text().isEmpty()) {
            said << line->text();
        }
    }
    m_announcer.Announce(said.join(u'\n'));
    // Also for a user who started the program from a terminal, in one write.
    const std::string hint =
        NotFoundHint(kProgram, cause, platform::TerminalText(platform::LocaleIsUtf8())) + '\n';
    std::fputs(hint.c_str(), stderr);
}

void CDlgProg::ShowState() {
    const bool notFound = m_state == State::NotFound;
    const bool choosing = m_state == State::Choosing;
    ui->notFoundPanel->setVisible(notFound);
    ui->retryButton->setVisible(notFound);
    ui->choicePanel->setVisible(choosing);
    ui->chooseButton->setVisible(choosing);
    ui->lineLabel2->setVisible(!choosing);
    ui->lineLabel3->setVisible(!choosing);
    ui->progressBar->setVisible(!choosing);
    QPushButton* byDefault = notFound   ? ui->retryButton
                             : choosing ? ui->chooseButton
                                        : ui->cancelButton;
    byDefault->setDefault(true);
    // In the list the arrows choose the row; Enter goes on to the default button.
    if (choosing) {
        ui->unitList->setFocus();
    } else {
        byDefault->setFocus();
    }
}

void CDlgProg::ShowSearching(const QString& line1) {
    m_state = State::Searching;
    platform::AccessibleLabel::SetText(*ui->addressMessage, {});
    SetSearchingTexts(line1);
    ShowState();
    FitToState();
}

void CDlgProg::SetSearchingTexts(const QString& line1) {
    m_strLine1 = line1;
    m_strLine2 = m_nMode == kBaseUnit    ? Tr(Text::SearchingBaseUnit)
                 : m_nMode == kChildUnit ? Tr(Text::SearchingChildUnit)
                                         : QString();
    m_strLine3 = Tr(Text::PleaseWait);
    setWindowTitle(m_searchingCaption);
    ui->cancelButton->setText(m_searchingButton);
    UpdateData();
}

void CDlgProg::FitToState() {
    adjustSize();
    platform::CentreOverMainWindow(*this);
}

QSize CDlgProg::StateSize() {
    ShowState();
    // The panels lay out what they hold now, so that the dialog's hint counts it.
    ui->notFoundPanel->layout()->activate();
    ui->choicePanel->layout()->activate();
    return sizeHint();
}

void CDlgProg::KeepLargestSize() {
    // Searching, and asking at the widest address.
    SetSearchingTexts({});
    QSize largest = StateSize();
    SetSearchingTexts(Tr(Text::AskingAddress).arg(platform::AddressText(0xFFFFFFFFU)));
    largest = largest.expandedTo(StateSize());
    // Nothing found: the tallest cause, and under it each message of the address field.
    m_state = State::NotFound;
    SetNotFoundTexts();
    QString tallest;
    int tallestHeight = 0;
    for (const QString& cause : CauseTextsOfEveryKind()) {
        ui->causeLabel->setText(cause);
        const QSize size = StateSize();
        largest = largest.expandedTo(size);
        if (size.height() > tallestHeight) {
            tallestHeight = size.height();
            tallest = cause;
        }
    }
    ui->causeLabel->setText(tallest);
    for (const QString& message : AddressMessagesOfEveryKind()) {
        ui->addressMessage->setText(message);
        largest = largest.expandedTo(StateSize());
    }
    // The list with as many rows as it shows.
    m_state = State::Choosing;
    const UnitChoiceRow wide{
        platform::AddressText(0xFFFFFFFFU), QStringLiteral("Ver.99.99"), QString(15, u'W'), {}};
    ListRows(std::vector<UnitChoiceRow>(kListedRows, wide));
    SetChoiceTexts();
    largest = largest.expandedTo(StateSize());

    // Back to the state it opens in, in the size kept.
    ui->unitList->clear();
    ui->causeLabel->clear();
    ui->addressMessage->clear();
    m_state = State::Searching;
    SetSearchingTexts({});
    ShowState();
    // The layout sizes the dialog no more: the room a state leaves goes to its bottom.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setFixedSize(largest);
}

void CDlgProg::OnSearchAgain() {
    if (m_state != State::NotFound) {
        return;
    }
    if (!TryLock(&CDlgProg::OnSearchAgain)) {
        return;
    }
    RenewFinder();
    ShowSearching({});
    SearchEveryInterface();
    Unlock();
}

void CDlgProg::OnSearchAddress() {
    // Only the not-found state offers the field; the lock keeps a tick out meanwhile.
    if (m_state != State::NotFound) {
        return;
    }
    if (!TryLock(&CDlgProg::OnSearchAddress)) {
        return;
    }
    // The computer's own interfaces, and the table's for a table that stands in for them.
    std::vector<InterfaceAddress> subnets(m_pInterfaceTable,
                                          m_pInterfaceTable + std::max(m_nInterfaceCount, 0));
    const std::vector<InterfaceAddress> own = AddressesOf(ReadSystemAddressRowsOrEmpty());
    subnets.insert(subnets.end(), own.begin(), own.end());
    const UnitAddressCheck check =
        CheckUnitAddress(ui->addressField->text().trimmed().toStdString(), subnets);
    if (check.problem != UnitAddressProblem::None) {
        // Nothing is sent: the user corrects the address.
        platform::AccessibleLabel::SetText(*ui->addressMessage, UnitAddressMessage(check));
        ui->addressField->setFocus();
        ui->addressField->selectAll();
        m_announcer.Announce(ui->addressMessage->text());
        Unlock();
        return;
    }
    RenewFinder();
    m_typedTarget = UnicastTarget(check.address);
    m_typedSearch = true;

    // The searching state again, as for one interface, naming the address asked.
    ShowSearching(Tr(Text::AskingAddress).arg(platform::AddressText(check.address)));
    m_nTickLimit = kTicksPerInterface;
    BeginSearch(1, &m_typedTarget);
    Unlock();
}

void CDlgProg::reject() {
    OnCancel();
}

void CDlgProg::OnCancel() {
    if (!TryLock(&CDlgProg::OnCancel)) {
        return;
    }
    StopTimer();
    m_pFinder->Stop();
    Unlock();
    done(m_nFoundAddress != 0 ? UnitFound : NoUnit);
}

bool CDlgProg::TryLock(void (CDlgProg::*action)()) {
    if (m_lock.tryAcquire()) {
        return true;
    }
    m_deferred.push_back(action);
    return false;
}

void CDlgProg::Unlock() {
    m_lock.release();
    // Queued, as a found unit's Escape: done once the handler that let go has returned.
    for (const auto action : std::exchange(m_deferred, {})) {
        QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
    }
}

void CDlgProg::UpdateData() {
    // A screen reader is told of each change, as the lines change while the dialog is open.
    platform::AccessibleLabel::SetText(*ui->lineLabel1, m_strLine1);
    platform::AccessibleLabel::SetText(*ui->lineLabel2, m_strLine2);
    platform::AccessibleLabel::SetText(*ui->lineLabel3, m_strLine3);
}
