#pragma once

#include "discovery/SearchResult.h"
#include "image/DocumentView.h"
#include "image/TransferObserver.h"
#include "platform/widgets/Announcer.h"
#include "view/ProgressPacer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QTimer>
#include <QWidget>

class CZELUpdaterDoc;
namespace Ui {
class CZELUpdaterView;
}

// The main window's form (res/forms/CZELUpdaterView.ui): firmware version, the unit's
// address and version, the transfer's progress and its status line. Its first paint
// starts the update: search, show the address, ask before a reinstall or a downgrade,
// send the image, close the window.
class CZELUpdaterView : public QWidget, public DocumentView, private TransferObserver {
    Q_OBJECT
public:
    // Finds the unit and gives its address (host byte order), 0 when none was found.
    using SearchStep = std::function<std::uint32_t()>;

    CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent);
    ~CZELUpdaterView() override;
    Q_DISABLE_COPY_MOVE(CZELUpdaterView)

    CZELUpdaterDoc& GetDocument() const { return m_doc; }

    void OnInitialUpdate();
    void RefreshProgress() override;
    void OnUpdate() override;
    // Lets pending window messages through, with the guards of RefreshProgress: the
    // transfer is busy, so close requests are refused and accelerators are off.
    void WhileRequestWaits() override;

    // From the first paint, which schedules the sequence, until the sequence returns.
    bool IsSequenceRunning() const { return m_bSequenceRunning; }
    bool IsSequenceStarted() const { return m_bSequenceStarted; }
    // Whether the sequence may run again from its search (the File menu's entry): it has
    // run, found nothing or was left, nothing runs now, and the window is not closing.
    bool CanSearchAgain() const { return m_bSequenceStarted && !m_bSequenceRunning && !m_closing; }
    // Runs the sequence again, search dialog first, from the main loop right after this
    // call; nothing when CanSearchAgain is false. No paint starts it: the first one only.
    void SearchAgain();
    // How often the view has had its initial update.
    int InitialUpdateCount() const { return m_initialUpdates; }

    // The clock that paces the progress bar's paints to display frames (tests).
    void SetFrameClock(platform::ClockReader clock) { m_progressPacer.SetClock(std::move(clock)); }

    // Replaces the search dialog (tests). Set before the first paint. A step that gives
    // the address alone leaves the unit's version unknown: nothing is asked.
    void SetSearchStep(SearchStep step) { m_searchStep = std::move(step); }
    void SetUnitSearchStep(std::function<SearchResult()> step);
    // Asked right before the first block; false when the program is to end already, and
    // the sequence then sends nothing. Without one the transfer always begins.
    void SetTransferGate(std::function<bool()> gate) { m_transferGate = std::move(gate); }
    // Whether the program is to end already (a signal came): a question it cut short got
    // no answer, so nothing is recorded or said of it.
    void SetEndTest(std::function<bool()> ending) { m_ending = std::move(ending); }

    // Makes the form at least `width` wide (the window's caption needs that for its title);
    // the bar and the fields take the room.
    void SetLeastWidth(int width);

    // A close request was refused: the status line says so for kCloseRefusedShown.
    void ShowCloseRefused();
    static constexpr std::chrono::milliseconds kCloseRefusedShown{4000};

    // The search the sequence runs by default: the modal search dialog for the base unit.
    // Keeps the unit it found (FoundUnit) and gives its address, 0 when none.
    std::uint32_t SearchWithDialog();
    // The unit that search found, with its type and version; address 0 before, or when
    // another search step ran.
    const SearchResult& FoundUnit() const { return m_foundUnit; }

signals:
    // The sequence began (the first paint) or returned; while it runs the window's
    // commands that would stall or end it are off.
    void SequenceRunningChanged(bool running);
    // The user said no to the question: nothing was sent to `address`; `reason` is kept.
    void UpdateDeclined(std::uint32_t address, const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void OnDraw();
    void RunUpdateSequence();

    // Members to controls only, as the form never takes input.
    void UpdateData();

    std::unique_ptr<Ui::CZELUpdaterView> ui;
    CZELUpdaterDoc& m_doc;
    QString m_strAddress;
    QString m_strFirmware;
    QString m_strUnitVersion;
    QString m_strStatus;
    bool m_bSkipNextDraw = false;
    bool m_bSequenceStarted = false;
    bool m_bSequenceRunning = false;

private:
    void TransferStarted(std::uint32_t address) override;
    void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) override;
    // Paints `area` of the view now, for the bar alone: the view's own drawing is skipped.
    void PaintProgress(const QRect& area);
    void SetSequenceRunning(bool running);
    // Whether the update may go to `address`: asked when the unit's version calls for it.
    // After a no the history and the user are told, and the window is closed.
    bool MayUpdate(std::uint32_t address);
    // The sequence's last step: the window closes once the sequence has returned, and
    // nothing searches again.
    void CloseAfterSequence();
    // The block being sent (or the last one) and the warning while blocks go out, or the
    // refused close request's note for a while.
    void UpdateStatusLine();

    ProgressPacer m_progressPacer;
    SearchStep m_searchStep;
    SearchResult m_foundUnit;
    std::function<bool()> m_transferGate;
    std::function<bool()> m_ending;
    QTimer m_closeRefused;
    bool m_transferBegun = false;
    bool m_closing = false; // the window closes or the program ends: no search again
    bool m_sending = false;
    int m_initialUpdates = 0;
    // Tells a screen reader, where no focus leads, what the window says as the blocks
    // begin to go out: the unit, its versions, the block and the warning.
    platform::Announcer m_announcer{this};
};
