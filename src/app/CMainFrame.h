#pragma once

#include <vector>

#include <QMainWindow>

class CZELUpdaterDoc;
class CZELUpdaterView;

// The program's only top-level window: fixed size, minimise but no maximise, a caption
// that never changes, menu and accelerators 128, icon 128. While the update is under way
// it cannot be closed (the status line says so), takes no dropped file, and the commands
// that would open a window over the transfer or end it are off.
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
    // `action` is off while the update sequence runs, on again when it has returned.
    void OffWhileUpdating(QAction* action);
    void EnableCommands(bool updating);
    // True while blocks are being sent or the update sequence, which still uses the view
    // and the document, runs: the window may not go, nor a file be dropped.
    bool IsUpdating() const;

    CZELUpdaterView* m_view;
    std::vector<QAction*> m_offWhileUpdating;
    // File > Find the unit and update: on only while the view may search again.
    QAction* m_findAndUpdate = nullptr;
};
