#pragma once

#include <QMainWindow>

class CZELUpdaterDoc;
class CZELUpdaterView;

// The program's only top-level window: fixed size, minimise but no maximise, a caption
// that never changes, menu and accelerators 128, icon 128. It cannot be closed while the
// update is under way.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CZELUpdaterDoc& doc);

    CZELUpdaterView* GetActiveView() const { return m_view; }

    // Shrinks the window so its client area is just the view's form, and fixes it there.
    void ResizeParentToFit();

    // Carries out a command of the menu or of an accelerator. Commands for the
    // application (About, New) go on through AppCommand.
    void OnCommand(unsigned id);

signals:
    // A file was dropped on the window.
    void FileDropped(const QString& path);
    // A command the frame leaves to the application.
    void AppCommand(unsigned id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenu();
    void CreateAccelerators();
    void OnAccelerator(unsigned id);
    // True when the window may go: no blocks are being sent and the update sequence,
    // which still uses the view and the document, is not running.
    bool CanClose() const;

    CZELUpdaterView* m_view;
};
