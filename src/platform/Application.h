#pragma once

namespace platform {

// The process's one application object, as worker threads reach it.
class ApplicationObject {
public:
    virtual void IncrementWorkerCount() = 0;
    virtual int DecrementWorkerCount() = 0;

protected:
    ApplicationObject() = default;
    ~ApplicationObject() = default;
    ApplicationObject(const ApplicationObject&) = delete;
    ApplicationObject& operator=(const ApplicationObject&) = delete;
    ApplicationObject(ApplicationObject&&) = delete;
    ApplicationObject& operator=(ApplicationObject&&) = delete;
};

// The registered application object, or null (library code run without one, as in tests).
ApplicationObject* CurrentApplication();
void SetCurrentApplication(ApplicationObject* app);

// A worker thread's stay in the application's worker count: raised on construction,
// lowered on destruction, whatever the work's outcome.
class WorkerScope {
public:
    WorkerScope();
    ~WorkerScope();
    WorkerScope(const WorkerScope&) = delete;
    WorkerScope& operator=(const WorkerScope&) = delete;
    WorkerScope(WorkerScope&&) = delete;
    WorkerScope& operator=(WorkerScope&&) = delete;

private:
    ApplicationObject* m_app;
};

} // namespace platform
