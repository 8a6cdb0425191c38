#pragma once

#include <cstdint>
#include <string>

#include <QtGlobal>

namespace zeltest {

// Counts, in the program side's output path, the UDP datagrams to the units' port 12103
// that go to hosts of `prefix` (e.g. "10.79.0.0/16") other than `broadcast`: the unicast
// probes a search sends there, whether or not anything answers. Or, with one argument,
// every probe to `destinations` (an address or a prefix), broadcasts included. Removed
// when destroyed; several may count at once.
class ProbeCounter {
public:
    ProbeCounter(const std::string& prefix, const std::string& broadcast);
    explicit ProbeCounter(const std::string& destinations);
    ~ProbeCounter();
    Q_DISABLE_COPY_MOVE(ProbeCounter)

    bool Active() const { return m_active; }
    // The datagrams counted so far; -1 when the counter cannot be read.
    long Count() const;

private:
    void Add(const std::string& match);

    std::string m_table;
    bool m_active = false;
};

} // namespace zeltest
