#pragma once

#include "image/DocumentView.h"

#include <QString>
#include <QWidget>

class CZELUpdaterDoc;
class QLineEdit;
class QProgressBar;

// The main window's form: firmware version, the unit's address and the transfer's
// progress.
class CZELUpdaterView : public QWidget, public DocumentView {
    Q_OBJECT
public:
    CZELUpdaterView(CZELUpdaterDoc& doc, QWidget* parent);
    ~CZELUpdaterView() override;
    CZELUpdaterView(const CZELUpdaterView&) = delete;
    CZELUpdaterView& operator=(const CZELUpdaterView&) = delete;
    CZELUpdaterView(CZELUpdaterView&&) = delete;
    CZELUpdaterView& operator=(CZELUpdaterView&&) = delete;

    CZELUpdaterDoc& GetDocument() const { return m_doc; }
    QSize FormSize() const { return m_formSize; }

    void OnInitialUpdate();
    // From the start of the update sequence until it returns.
    bool IsSequenceRunning() const { return m_bSequenceRunning; }
    void RefreshProgress() override;
    void OnUpdate() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void OnDraw();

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
};
