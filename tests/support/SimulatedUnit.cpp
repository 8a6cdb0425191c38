/*
 * Starts the simulator on a unit host and reads its log as events. The lines kept by the
 * subprocess are the shared state: the waiting methods read more of them, and Matching parses the
 * whole list afresh each time, so an event read during one call is still found by the next. The
 * constructor blocks until the "ready" line or for ten seconds at most; after a failure it prints
 * the log, and Ready() returns false.
 */
#include "support/SimulatedUnit.h"

#include "image/UpdateImage.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zeltest {
namespace {

std::vector<std::string> Command(UnitHost host, const std::vector<std::string>& options) {
    std::vector<std::string> argv = OnHost(host);
    // ZEL_UNIT_SIM chooses the simulator to run; the plain name is used only when the variable is
    // unset, not when it is empty.
    const char* sim = std::getenv("ZEL_UNIT_SIM");
    argv.emplace_back(sim != nullptr ? sim : "zel-unit-sim");
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

} // namespace

SimEvent SimEvent::Parse(const std::string& line) {
    SimEvent event;
    std::istringstream words(line);
    words >> event.name;
    std::string word;
    while (words >> word) {
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". A word without '=' is
        // skipped, and a repeated key keeps its last value.
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos) {
            event.fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return event;
}

std::string BlockOrder(const std::vector<SimEvent>& requests) {
    std::string order;
    for (const SimEvent& request : requests) {
        order += (order.empty() ? "" : " ") + request["block"];
        // Block 0 judged "ok" and then block 1 judged "repeat" give "0 1:repeat". A request
        // without a verdict reads as empty, which is not "ok", and so leaves a bare colon.
        if (request["verdict"] != "ok") {
            order += ":" + request["verdict"];
        }
    }
    return order;
}

std::string EveryBlockOnceInOrder() {
    std::string order;
    for (unsigned block = 0; block < UpdateImage::kBlockCount; ++block) {
        order += (block == 0 ? "" : " ") + std::to_string(block);
    }
    return order;
}

// Uses find because the map's own operator[] would insert a missing key and cannot be called on a
// const map.
std::string SimEvent::operator[](const std::string& key) const {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

std::string RequestList(const std::vector<SimEvent>& requests) {
    std::string list;
    for (const SimEvent& r : requests) {
        list += "\n  block " + r["block"] + " " + r["verdict"];
        if (const std::string reason = r["reason"]; !reason.empty()) {
            list += " " + reason;
        }
    }
    return list;
}

SimulatedUnit::SimulatedUnit(const std::vector<std::string>& options, UnitHost host)
    : m_process(Command(host, options)) {
    m_ready =
        m_process.Started() &&
        m_process
            .WaitForLine([](const std::string& l) { return SimEvent::Parse(l).name == "ready"; },
                         std::chrono::seconds(10))
            .has_value();
    if (!m_ready) {
        std::fprintf(stderr, "the simulated unit did not start:\n");
        for (const std::string& line : m_process.Lines()) {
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
    return Matching(name).size();
}

std::vector<SimEvent> SimulatedUnit::Matching(const std::string& name) const {
    std::vector<SimEvent> events;
    for (const std::string& line : m_process.Lines()) {
        SimEvent event = SimEvent::Parse(line);
        if (name.empty() || event.name == name) {
            events.push_back(std::move(event));
        }
    }
    return events;
}

bool SimulatedUnit::WaitForEvents(const std::string& name, std::size_t count,
                                  std::chrono::milliseconds timeout) {
    // One deadline covers the whole wait, so lines of other events do not extend it. The count is
    // tested before any read: events already logged succeed even with a zero timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Count(name) < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_process.ReadLine(left)) {
            return false;
        }
    }
    return true;
}

bool SimulatedUnit::Said(const std::string& text, std::chrono::milliseconds timeout) {
    const auto has = [&](const std::string& line) { return line.find(text) != std::string::npos; };
    // Lines that earlier calls have read are searched first, so text logged before this call is
    // found without waiting.
    for (const std::string& line : m_process.Lines()) {
        if (has(line)) {
            return true;
        }
    }
    return m_process.WaitForLine(has, timeout).has_value();
}

std::vector<SimEvent> SimulatedUnit::Events(const std::string& name,
                                            std::chrono::milliseconds quiet) {
    // `quiet` limits the gap between lines, not the whole call: at 200 ms, a unit that logs every
    // 100 ms keeps the loop going.
    while (m_process.ReadLine(quiet)) {
    }
    return Matching(name);
}

std::vector<SimEvent> SimulatedUnit::StopAndCollect(const std::string& name) {
    // Stopping comes before the draining, so the loop reads what is left of the log instead of
    // following a unit that goes on writing.
    m_process.Stop();
    while (m_process.ReadLine(std::chrono::milliseconds(2000))) {
    }
    return Matching(name);
}

} // namespace zeltest
