/*
 * Runs the unit simulator on a chosen host and turns its log into events. The constructor blocks
 * until the simulator logs "ready"; Events then drains and filters the log, and Field picks a
 * value out of one line.
 */
#include "SimulatedUnit.h"

#include <cstdlib>

namespace zeltest {
namespace {

std::vector<std::string> Command(UnitHost host, const std::vector<std::string>& options) {
    std::vector<std::string> argv = OnHost(host);
    const char* sim = std::getenv("ZEL_UNIT_SIM");
    argv.emplace_back(sim != nullptr ? sim : "zel-unit-sim");
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

// The name must end at a space or the line's end, so "ready" does not match "readying".
bool IsEvent(const std::string& line, std::string_view event) {
    return line.starts_with(event) && (line.size() == event.size() || line[event.size()] == ' ');
}

} // namespace

SimulatedUnit::SimulatedUnit(UnitHost host, const std::vector<std::string>& options)
    : m_process(Command(host, options)) {
    // A failed start skips the wait; a timeout only leaves m_ready false, so callers check
    // Ready().
    m_ready = m_process.Started() &&
              m_process
                  .WaitForLine([](const std::string& l) { return IsEvent(l, "ready"); },
                               std::chrono::seconds(10))
                  .has_value();
}

std::vector<std::string> SimulatedUnit::Events(std::string_view event,
                                               std::chrono::milliseconds quiet) {
    // Each line restarts the quiet period, so steady logging prolongs this loop.
    while (m_process.ReadLine(quiet)) {
    }
    std::vector<std::string> matching;
    for (const std::string& line : m_process.Lines()) {
        if (IsEvent(line, event)) {
            matching.push_back(line);
        }
    }
    return matching;
}

std::optional<std::string> SimulatedUnit::Field(const std::string& line, std::string_view key) {
    // The leading space stops "port" matching inside "xport=".
    const std::string needle = " " + std::string(key) + "=";
    const auto at = line.find(needle);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto begin = at + needle.size();
    // In "found addr=10 type=1", begin is 11 and the next space 13, giving "10". For the last
    // field find gives npos, and substr clips the huge length to the line's end.
    return line.substr(begin, line.find(' ', begin) - begin);
}

} // namespace zeltest
