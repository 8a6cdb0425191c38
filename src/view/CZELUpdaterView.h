#pragma once

#include "discovery/SearchResult.h"
#include "image/DocumentView.h"
#include "image/TransferObserver.h"
#include "view/ProgressPacer.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

class CZELUpdaterDoc;
namespace Ui {
class CZELUpdaterView;
}

// The main window's form (res/forms/CZELUpdaterView.ui): firmware version, the unit's
// address and the transfer's progress. Its first paint starts the update: search, show
// the address, send the image, close the window.
class CZELUpdaterView : public QWidget, public DocumentView, private TransferObserver {
    Q_OBJECT
public:
    // Finds the unit and gives its address (host byte order), 0 when none was found.
    using SearchStep = std::function<std::uint32_t()>;

    CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent);
    ~CZELUpdaterView() override;
    CZELUpdaterView(const CZELUpdaterView&) = delete;
    CZELUpdaterView& operator=(const CZELUpdaterView&) = delete;
    CZELUpdaterView(CZELUpdaterView&&) = delete;
    CZELUpdaterView& operator=(CZELUpdaterView&&) = delete;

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
    // How often the view has had its initial update.
    int InitialUpdateCount() const { return m_initialUpdates; }

    // The clock that paces the progress bar's paints to display frames (tests).
    void SetFrameClock(ProgressPacer::Clock clock) { m_progressPacer.SetClock(std::move(clock)); }

    // Replaces the search dialog (tests). Set before the first paint.
    void SetSearchStep(SearchStep step) { m_searchStep = std::move(step); }
    // Asked right before the first block; false when the program is to end already, and
    // the sequence then sends nothing. Without one the transfer always begins.
    void SetTransferGate(std::function<bool()> gate) { m_transferGate = std::move(gate); }

    // The search the sequence runs by default: the modal search dialog for the base unit.
    static SearchResult SearchWithDialog();
    // The unit that search found, with its type and version; address 0 before, or when
    // another search step ran.
    const SearchResult& FoundUnit() const { return m_foundUnit; }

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
    bool m_bSkipNextDraw = false;
    bool m_bSequenceStarted = false;
    bool m_bSequenceRunning = false;

private:
    void TransferStarted(std::uint32_t address) override;
    void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) override;
    // Paints `area` of the view now, for the bar alone: the view's own drawing is skipped.
    void PaintProgress(const QRect& area);

    ProgressPacer m_progressPacer;
    SearchStep m_searchStep;
    SearchResult m_foundUnit;
    std::function<bool()> m_transferGate;
    int m_initialUpdates = 0;
};
