#pragma once

#include "support/PrivateNetwork.h"
#include "support/Subprocess.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltest {

// zel-unit-sim on one of the test LAN's unit hosts, read through its log: one line per
// event, "event key=value ...".
class SimulatedUnit {
public:
    // Starts the unit and waits for its "ready" line.
    SimulatedUnit(UnitHost host, const std::vector<std::string>& options);

    bool Ready() const { return m_ready; }
    // Reads log lines until `quiet` passes without one; gives every line of `event` so far.
    std::vector<std::string>
    Events(std::string_view event,
           std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
    // The value of `key` in a log line, or nothing.
    static std::optional<std::string> Field(const std::string& line, std::string_view key);

private:
    Subprocess m_process;
    bool m_ready = false;
};

} // namespace zeltest
