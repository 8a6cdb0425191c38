#include "platform/Application.h"

#include <atomic>

namespace platform {
namespace {
// Set on the UI thread before any worker starts, read by workers.
std::atomic<ApplicationObject*> g_current{nullptr};
} // namespace

ApplicationObject* CurrentApplication() {
    return g_current.load(std::memory_order_acquire);
}

void SetCurrentApplication(ApplicationObject* app) {
    g_current.store(app, std::memory_order_release);
}

WorkerScope::WorkerScope() : m_app(CurrentApplication()) {
    if (m_app != nullptr) {
        m_app->IncrementWorkerCount();
    }
}

WorkerScope::~WorkerScope() {
    if (m_app != nullptr) {
        m_app->DecrementWorkerCount();
    }
}

} // namespace platform
