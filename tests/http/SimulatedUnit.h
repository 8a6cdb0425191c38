#pragma once

#include "support/PrivateNetwork.h"
#include "support/Subprocess.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeltest {

// One line of the simulated unit's log: "event key=value ...".
struct SimEvent {
    std::string name;
    std::map<std::string, std::string> fields;

    std::string operator[](const std::string& key) const;
};

// The simulated unit (zel-unit-sim) on a unit host, with its HTTP side scripted by
// `args` (--http-script ...). Stopped when destroyed.
class SimulatedUnit {
public:
    explicit SimulatedUnit(const std::vector<std::string>& args = {}, UnitHost host = UnitHost::A);

    // True once it listens.
    bool Ready() const { return m_ready; }
    // The unit host's address, host order.
    static std::uint32_t Address(UnitHost host = UnitHost::A);

    // Waits until `count` events named `name` have been logged in all.
    bool WaitForEvents(const std::string& name, std::size_t count,
                       std::chrono::milliseconds timeout);
    // Stops the unit; returns every event named `name` it logged (all when empty).
    std::vector<SimEvent> StopAndCollect(const std::string& name = {});

private:
    std::size_t Count(const std::string& name) const;

    std::unique_ptr<Subprocess> m_process;
    bool m_ready = false;
};

} // namespace zeltest
