#pragma once

#include <QMainWindow>

class CZELUpdaterDoc;
class CZELUpdaterView;

// The program's only top-level window: fixed size, its caption never changes, and it
// cannot be closed while blocks are being sent.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CZELUpdaterDoc& doc);

    CZELUpdaterView* GetActiveView() const { return m_view; }

    // Shrinks the window so its client area is just the view's form.
    void ResizeParentToFit();

signals:
    // A file was dropped on the window.
    void FileDropped(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CZELUpdaterView* m_view;
};
