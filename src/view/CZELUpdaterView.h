#pragma once

#include "image/DocumentView.h"

#include <cstdint>
#include <functional>

#include <QString>
#include <QWidget>

class CZELUpdaterDoc;
class QLineEdit;
class QProgressBar;

// The main window's form: firmware version, the unit's address and the transfer's
// progress. Its first paint starts the update: search, show the address, send the
// image, close the window.
class CZELUpdaterView : public QWidget, public DocumentView {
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
    QSize FormSize() const { return m_formSize; }

    void OnInitialUpdate();
    void RefreshProgress() override;
    void OnUpdate() override;

    // From the first paint, which schedules the sequence, until the sequence returns.
    bool IsSequenceRunning() const { return m_bSequenceRunning; }
    bool IsSequenceStarted() const { return m_bSequenceStarted; }

    // Replaces the search dialog (tests). Set before the first paint.
    void SetSearchStep(SearchStep step) { m_searchStep = std::move(step); }

    // The search the sequence runs by default: the modal search dialog for the base unit.
    static std::uint32_t SearchWithDialog();

    // "%u.%u.%u.%u", most significant byte first.
    static QString FormatAddress(std::uint32_t address);

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void OnDraw();
    void RunUpdateSequence();

    // Members to controls only, as the form never takes input.
    void UpdateData();

    CZELUpdaterDoc& m_doc;
    QString m_strAddress;
    QString m_strFirmware;
    bool m_bSkipNextDraw = false;
    QProgressBar* m_progress = nullptr;
    bool m_bSequenceStarted = false;
    bool m_bSequenceRunning = false;

private:
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_firmwareEdit = nullptr;
    QSize m_formSize;
    SearchStep m_searchStep;
};
