#pragma once

#include <memory>

#include <QtGlobal>

namespace platform {

// The process's one application object, as worker threads reach it.
class ApplicationObject {
public:
    virtual void IncrementWorkerCount() = 0;
    virtual int DecrementWorkerCount() = 0;

protected:
    ApplicationObject() = default;
    ~ApplicationObject() = default;
    Q_DISABLE_COPY_MOVE(ApplicationObject)
};

class ApplicationLink;

// Makes `app` the application that workers started from now on count in (null: none).
// The one it replaces is withdrawn, as by WithdrawApplication.
void SetCurrentApplication(ApplicationObject* app);
// If `app` is the current application, withdraws it: no worker reaches it any more, not
// even one that counted in it, and a call into it that had begun has ended when this
// returns. Its owner calls this before destroying it; a worker may outlive it.
void WithdrawApplication(const ApplicationObject* app);

// A worker thread's stay in the application's worker count: raised on construction,
// lowered on destruction, whatever the work's outcome. It holds the application only
// through a link that withdrawing the application cuts, never the object itself.
class WorkerScope {
public:
    WorkerScope();
    ~WorkerScope();
    Q_DISABLE_COPY_MOVE(WorkerScope)

private:
    std::shared_ptr<ApplicationLink> m_app;
};

} // namespace platform
