#pragma once

#include "discovery/CLocalAddressTable.h"
#include "discovery/InterfaceAddress.h"
#include "discovery/SearchResult.h"
#include "platform/widgets/Announcer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QSemaphore>
#include <QString>

class CUnitFinder;
struct UnitChoiceRow;
namespace Ui {
class CDlgProg;
}

// The modal search dialog (res/forms/CDlgProg.ui): reads the local interfaces, starts the finder
// and polls it every tick; it closes itself as soon as a unit has answered, and after
// 28 ticks per interface it shows the not-found texts and waits for the user.
//
// The not-found state offers the whole search again ("アップデート", its default button).
// Below the texts it names the likely cause and offers a field for the unit's address: a
// typed address that can be a unit's is probed by unicast, as one more search of 28
// ticks, which closes the dialog with that address when the unit answers and comes back
// to the not-found state when it does not.
//
// When several base units answer, it lists them (address, version, interface) and waits
// for the user to choose one; nothing is sent before. "戻る" or Escape there ends the
// dialog with no unit. One unit alone closes the dialog as soon as it is known.
//
// Each state has its default button, which Enter presses: cancel while searching, the
// search again when nothing was found, the update of the selected unit in the list.
class CDlgProg : public QDialog {
    Q_OBJECT
public:
    // `mode` is the UnitKind searched for: 1 base unit, 2 child unit.
    explicit CDlgProg(std::uint32_t mode, QWidget* parent = nullptr,
                      CLocalAddressTable::Source interfaces = {});
    ~CDlgProg() override;
    Q_DISABLE_COPY_MOVE(CDlgProg)

    // The unit's address, host byte order; 0 when none was found, none was chosen, or the
    // search was cancelled.
    std::uint32_t GetFoundAddress() const { return m_nFoundAddress; }
    // The unit found or chosen, with its type, version and interface; address 0 as above.
    SearchResult GetFoundUnit() const { return m_foundUnit; }

    // Time between two ticks; set before the dialog runs (tests shorten it).
    void SetTickPeriod(std::chrono::milliseconds period) { m_tickPeriod = period; }

    // Gives the dialog one size for all its states, that of the largest: each state laid
    // out in turn with the longest texts it can hold. Called before the dialog runs; the
    // constructor calls it where the program cannot place its windows (Wayland): there
    // the compositor finds room for the dialog when it maps it, and a dialog that grew
    // afterwards would run off the screen.
    void KeepLargestSize();

    std::int16_t TickLimit() const { return m_nTickLimit; }
    // The id of the running tick timer, 0 when none runs.
    int TimerId() const { return m_nTimerId; }

    static constexpr std::int16_t kTicksPerInterface = 28;
    // The tick limit is kept in 16 bits: with more than 1170 interfaces it stops here.
    static constexpr std::int16_t kLongestTickLimit = 32767;
    static constexpr std::chrono::milliseconds kTickPeriod{250};
    // How long the dialog waits, after the first unit, for the finder to hear the others
    // and end; the units heard by then are what it goes on with.
    static constexpr std::chrono::milliseconds kLongestSettle{2000};
    // How often it looks meanwhile.
    static constexpr std::chrono::milliseconds kSettlePoll{25};

    // The dialog's modal result: whether it ended with a unit (found, or chosen from the
    // list) or without one (cancelled, or left after nothing was found).
    enum Outcome { NoUnit = QDialog::Rejected, UnitFound = QDialog::Accepted };

    // The toolkit's cancel command, which Escape and the close box give: the cancel path.
    // A found unit's queued Escape comes here too.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnInitDialog();
    void OnTimer();
    void OnCancel();
    // Takes the lock without waiting. On this one thread a held lock means that its holder
    // runs an event loop that reached the caller, and waiting would never end: `action`
    // (a handler of the user's) is then done again once the holder lets go.
    bool TryLock(void (CDlgProg::*action)());
    void Unlock();
    void StopTimer();
    // Members to controls only.
    void UpdateData();
    // Reads the interfaces, sets the tick limit by them and searches them all.
    void SearchEveryInterface();
    // Starts the timer and the finder over `count` entries of `table`.
    void BeginSearch(std::int32_t count, const InterfaceAddress* table);
    // A finder of its own for the next search: what the last one took in after the time
    // was up is never taken over, and its worker is gone before the new socket binds.
    void RenewFinder();
    // The searching texts, caption and button again; `line1` names what is asked.
    void ShowSearching(const QString& line1);
    void SetSearchingTexts(const QString& line1);
    // The not-found texts, caption and button.
    void SetNotFoundTexts();
    // The list's line, caption and button.
    void SetChoiceTexts();
    // The list's rows, the first selected; the list as tall as its rows, up to a few.
    void ListRows(const std::vector<UnitChoiceRow>& rows);
    // Sized to the state it shows and centred over the main window again, as it opened.
    void FitToState();
    // The size the state it is in asks for, with what its controls hold now.
    QSize StateSize();
    // The not-found texts, then the cause and the address field below them.
    void ShowNotFound();
    // Which controls show, and the default button, for the state the dialog is in.
    void ShowState();
    // The search again ("アップデート").
    void OnSearchAgain();
    // A unit has answered and the finder has heard the rest: one goes on, several are
    // listed.
    void TakeUnits(const SearchResult& first);
    // The list of the units that answered, the first selected.
    void ShowChoice(std::vector<SearchResult> units);
    // The list's button, Enter in it, or a double click on a row.
    void OnChoose();
    // The address field's button (or Enter in the field).
    void OnSearchAddress();

    enum class State { Searching, NotFound, Choosing };

    QSemaphore m_lock{1};
    std::vector<void (CDlgProg::*)()> m_deferred; // actions that found the lock held
    std::unique_ptr<Ui::CDlgProg> ui;             // progress bar, button and the three lines
    QString m_strLine1;
    QString m_strLine2;
    QString m_strLine3;
    std::unique_ptr<CUnitFinder> m_pFinder;
    std::unique_ptr<CLocalAddressTable> m_pAddressTable;
    std::uint32_t m_nFoundAddress = 0;
    int m_nTimerId = 0;
    std::int32_t m_nTickCount = 0;
    std::uint32_t m_nMode;
    std::int16_t m_nTickLimit = kTicksPerInterface;
    std::int32_t m_nInterfaceCount = 0;
    const InterfaceAddress* m_pInterfaceTable = nullptr; // borrowed from the table
    std::chrono::milliseconds m_tickPeriod = kTickPeriod;
    bool m_bInitialised = false;
    State m_state = State::Searching;
    SearchResult m_foundUnit;
    std::vector<SearchResult> m_units; // the list's, in its order
    // When the running search's first unit was seen; unset until then.
    std::optional<std::chrono::steady_clock::time_point> m_firstHeard;

    // The typed address's search: its one target, read by the finder's worker.
    InterfaceAddress m_typedTarget;
    bool m_typedSearch = false;
    int m_searchedCount = 0; // entries the running or last search went over
    // The form's searching caption and button text, given back for a typed address.
    QString m_searchingCaption;
    QString m_searchingButton;
    // What a screen reader is told where the focus does not go: why nothing was found,
    // why an address is refused, that several units answered and which row is chosen.
    platform::Announcer m_announcer{this};
};
