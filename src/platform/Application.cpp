#include "platform/Application.h"

#include <mutex>
#include <utility>

namespace platform {

// The way from workers to one registered application. The workers that counted in it
// share it with the registration, so it outlives both the registration and the
// application; once cut, it leads nowhere.
class ApplicationLink {
public:
    explicit ApplicationLink(ApplicationObject* app) : m_app(app) {}

    void Increment() {
        const std::lock_guard lock(m_mutex);
        if (m_app != nullptr) {
            m_app->IncrementWorkerCount();
        }
    }
    void Decrement() {
        const std::lock_guard lock(m_mutex);
        if (m_app != nullptr) {
            m_app->DecrementWorkerCount();
        }
    }
    // Waits for a call under way, so the application may go once this returns.
    void Cut() {
        const std::lock_guard lock(m_mutex);
        m_app = nullptr;
    }
    bool Leads(const ApplicationObject* app) {
        const std::lock_guard lock(m_mutex);
        return m_app == app;
    }

private:
    std::mutex m_mutex;
    ApplicationObject* m_app;
};

namespace {

// The current application's link: the process's one registration, as the platform keeps
// its current application object.
struct Registration {
    std::mutex mutex;
    std::shared_ptr<ApplicationLink> current;
};

Registration& TheRegistration() {
    static Registration registration;
    return registration;
}

std::shared_ptr<ApplicationLink> CurrentLink() {
    Registration& r = TheRegistration();
    const std::lock_guard lock(r.mutex);
    return r.current;
}

// Replaces the current link with `next` when `replace` says so; the old one is cut.
template <typename Predicate>
void Replace(std::shared_ptr<ApplicationLink> next, Predicate replace) {
    std::shared_ptr<ApplicationLink> old;
    {
        Registration& r = TheRegistration();
        const std::lock_guard lock(r.mutex);
        if (!replace(r.current)) {
            return;
        }
        old = std::exchange(r.current, std::move(next));
    }
    if (old) {
        old->Cut();
    }
}

} // namespace

void SetCurrentApplication(ApplicationObject* app) {
    Replace(app != nullptr ? std::make_shared<ApplicationLink>(app) : nullptr,
            [](const std::shared_ptr<ApplicationLink>&) { return true; });
}

void WithdrawApplication(const ApplicationObject* app) {
    Replace(nullptr, [app](const std::shared_ptr<ApplicationLink>& current) {
        return current && current->Leads(app);
    });
}

WorkerScope::WorkerScope() : m_app(CurrentLink()) {
    if (m_app) {
        m_app->Increment();
    }
}

WorkerScope::~WorkerScope() {
    if (m_app) {
        m_app->Decrement();
    }
}

} // namespace platform
