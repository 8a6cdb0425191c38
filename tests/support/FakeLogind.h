#pragma once

#include "support/Subprocess.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zeltest {

// A private system bus (dbus-daemon) with zel-fake-logind on it in logind's place, for the
// lock against sleep and shutdown. A program started with BusEnv() in its environment
// takes this bus for the system bus. Both are stopped when this goes.
class FakeLogind {
public:
    // `options` go to zel-fake-logind. With `logind` false the bus runs alone: a system
    // bus without logind.
    explicit FakeLogind(const std::vector<std::string>& options = {}, bool logind = true);
    ~FakeLogind();
    Q_DISABLE_COPY_MOVE(FakeLogind)

    bool Ready() const { return m_ready; }
    // DBUS_SYSTEM_BUS_ADDRESS=...
    std::string BusEnv() const { return "DBUS_SYSTEM_BUS_ADDRESS=" + m_address; }

    // Waits until a line of the stand-in's log contains `text` (one read earlier counts).
    bool Said(const std::string& text, std::chrono::milliseconds timeout);
    // Reads what is there within `quiet`; every line so far.
    std::vector<std::string>
    Lines(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    // Whether the log so far holds the bus's greeting and one call: zel-updater's lock
    // against sleep and shutdown for the update of the unit at `address`.
    ::testing::AssertionResult HoldsOneLockFor(const std::string& address);

private:
    QTemporaryDir m_dir;
    std::string m_address;
    std::unique_ptr<Subprocess> m_bus;
    std::unique_ptr<Subprocess> m_logind;
    bool m_ready = false;
};

// A system bus that hangs: its socket takes connections and never says a word.
class SilentBus {
public:
    SilentBus();
    ~SilentBus();
    Q_DISABLE_COPY_MOVE(SilentBus)

    bool Ready() const { return m_fd >= 0; }
    std::string Address() const { return "unix:path=" + m_path; }
    std::string BusEnv() const { return "DBUS_SYSTEM_BUS_ADDRESS=" + Address(); }

private:
    QTemporaryDir m_dir;
    std::string m_path;
    int m_fd = -1;
};

} // namespace zeltest
