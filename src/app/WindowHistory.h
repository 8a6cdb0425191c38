#pragma once

#include "core/TransferHistory.h"

#include <QMetaObject>

class CZELUpdaterApp;

// The window's update history, as main keeps it while the window runs: a record of each
// transfer of the document, and of an update the user said no to before anything was
// sent. What cannot be written is said on standard error, in the notes' language.
class WindowHistory {
public:
    // Once the application's window is up (InitInstance returned true); the application
    // outlives this.
    WindowHistory(CZELUpdaterApp& app, HistoryFile file);
    ~WindowHistory();
    Q_DISABLE_COPY_MOVE(WindowHistory)

private:
    CZELUpdaterApp& m_app;
    TransferHistory m_history;
    QMetaObject::Connection m_declined;
};
