/*
 * Runs the simulator as a child process and turns its log lines into named events that tests can
 * wait for or collect. The process object keeps the lines read so far; counting and collecting
 * parse that list afresh, so no event state is held here. A test checks readiness first, then runs
 * its transfer, and collects last, because collecting stops the unit.
 */
#include "SimulatedUnit.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zeltest {
namespace {

// Words after the name split at their first '=', so "script=0:hang=1" gives key "script" and value
// "0:hang=1". A word without '=' is dropped; a repeated key keeps its last value.
SimEvent Parse(const std::string& line) {
    SimEvent event;
    std::istringstream words(line);
    words >> event.name;
    std::string word;
    while (words >> word) {
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos) {
            event.fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return event;
}

} // namespace

std::string SimEvent::operator[](const std::string& key) const {
    const auto it = fields.find(key);
    // A missing key reads as empty text and is not added to the map.
    return it == fields.end() ? std::string() : it->second;
}

SimulatedUnit::SimulatedUnit(const std::vector<std::string>& args, UnitHost host) {
    std::vector<std::string> argv = OnHost(host);
    const char* sim = std::getenv("ZEL_UNIT_SIM");
    argv.emplace_back(sim != nullptr ? sim : "zel-unit-sim");
    argv.insert(argv.end(), args.begin(), args.end());
    m_process = std::make_unique<Subprocess>(argv);
    // A failed start does not throw: the output so far goes to stderr and Ready() stays false for
    // the test to assert.
    m_ready =
        m_process->Started() &&
        m_process->WaitForLine([](const std::string& l) { return l.starts_with("http-ready"); },
                               std::chrono::seconds(10));
    if (!m_ready) {
        std::fprintf(stderr, "the simulated unit did not start:\n");
        for (const std::string& line : m_process->Lines()) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
    }
}

std::uint32_t SimulatedUnit::Address(UnitHost host) {
    in_addr address{};
    ::inet_pton(AF_INET, HostAddress(host).c_str(), &address);
    return ntohl(address.s_addr);
}

std::size_t SimulatedUnit::Count(const std::string& name) const {
    std::size_t n = 0;
    for (const std::string& line : m_process->Lines()) {
        n += Parse(line).name == name ? 1 : 0;
    }
    return n;
}

bool SimulatedUnit::WaitForEvents(const std::string& name, std::size_t count,
                                  std::chrono::milliseconds timeout) {
    // One deadline for the whole wait, so a stream of other events cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Count(name) < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_process->ReadLine(left)) {
            return false;
        }
    }
    return true;
}

std::vector<SimEvent> SimulatedUnit::StopAndCollect(const std::string& name) {
    m_process->Stop();
    // Lines written before the stop may still be in the pipe; each read waits up to 2 s for one.
    while (m_process->ReadLine(std::chrono::milliseconds(2000))) {
    }
    std::vector<SimEvent> events;
    for (const std::string& line : m_process->Lines()) {
        SimEvent event = Parse(line);
        if (name.empty() || event.name == name) {
            events.push_back(std::move(event));
        }
    }
    return events;
}

} // namespace zeltest
