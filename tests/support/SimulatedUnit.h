#pragma once

#include "support/PrivateNetwork.h"
#include "support/Subprocess.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zeltest {

// The option for a unit on a version older than the image's, the normal case: the window
// asks nothing before it sends to one. Without it the unit runs the image's version.
inline constexpr const char* kOlderUnit = "--unit-version=0x0120";

// One line of the simulated unit's log: "event key=value ...".
struct SimEvent {
    std::string name;
    std::map<std::string, std::string> fields;

    static SimEvent Parse(const std::string& line);
    // The value of `key`, empty when the line has none.
    std::string operator[](const std::string& key) const;
};

// The blocks of `requests` (http-request events) in the order they came, as "0 1 2 ...";
// one the unit did not judge good carries its verdict, as "7:repeat".
std::string BlockOrder(const std::vector<SimEvent>& requests);
// What a whole update looks like in BlockOrder: "0 1 ... 31".
std::string EveryBlockOnceInOrder();
// The requests a unit logged, for a failure's message: "block B VERDICT [REASON]", one a
// line.
std::string RequestList(const std::vector<SimEvent>& requests);

// zel-unit-sim on one of the test LAN's unit hosts, started with `options` and read
// through its log. Stopped when destroyed.
class SimulatedUnit {
public:
    // Starts the unit and waits until every side it runs listens ("ready").
    explicit SimulatedUnit(const std::vector<std::string>& options = {},
                           UnitHost host = UnitHost::A);

    bool Ready() const { return m_ready; }
    // A unit host's address, host byte order, as discovery reports it.
    static std::uint32_t Address(UnitHost host = UnitHost::A);

    // Waits until `count` events named `name` have been logged in all.
    bool WaitForEvents(const std::string& name, std::size_t count,
                       std::chrono::milliseconds timeout);
    // Waits until a log line contains `text` (one read earlier counts).
    bool Said(const std::string& text, std::chrono::milliseconds timeout);
    // Reads the log until `quiet` passes without a line; every event named `name` so far.
    std::vector<SimEvent> Events(const std::string& name,
                                 std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
    // Stops the unit; every event named `name` it logged (all when empty).
    std::vector<SimEvent> StopAndCollect(const std::string& name = {});

    Subprocess& Process() { return m_process; }

private:
    std::size_t Count(const std::string& name) const;
    std::vector<SimEvent> Matching(const std::string& name) const;

    Subprocess m_process;
    bool m_ready = false;
};

} // namespace zeltest
