#pragma once

#include "support/PrivateNetwork.h"

#include <string>
#include <vector>

#include <QtGlobal>

namespace zeltest {

// Runs `ip ARGS...` on the program side of the test LAN; true when it succeeded.
bool Ip(const std::vector<std::string>& args);
// Runs every line as one `ip -batch` command; true when all succeeded.
bool IpBatch(const std::vector<std::string>& lines);

// A unit host's hardware address ("aa:bb:..."), empty when it cannot be read.
std::string HardwareAddress(UnitHost host);

// Neighbour entries of the program side, "ADDRESS lladdr MAC nud STATE dev DEV" or
// "ADDRESS nud STATE dev DEV", as `ip neigh replace` takes them; deleted again when
// destroyed.
class StaticNeighbours {
public:
    explicit StaticNeighbours(std::vector<std::string> entries);
    ~StaticNeighbours();
    Q_DISABLE_COPY_MOVE(StaticNeighbours)

    bool Added() const { return m_added; }

private:
    std::vector<std::string> m_entries;
    bool m_added = false;
};

// A veth pair on the program side, `name` with `address` (e.g. "10.79.0.1/16") and its
// peer `name`p, both up: a link with a carrier and a network of its own, where nothing
// answers. Removed when destroyed.
class VethLink {
public:
    VethLink(std::string name, const std::string& address);
    ~VethLink();
    Q_DISABLE_COPY_MOVE(VethLink)

    bool Made() const { return m_made; }

private:
    std::string m_name;
    bool m_made = false;
};

// `count` veth pairs as VethLink makes them, `prefix`0 to `prefix`N-1 with the addresses
// 10.100.0.1/24 and up (250 subnets to each /16), made in one go: many interfaces with a
// carrier and a network of their own, where nothing answers. Removed when destroyed, as
// one link group: one such set at a time.
class VethLinks {
public:
    static constexpr int kGroup = 77;

    VethLinks(const std::string& prefix, int count);
    ~VethLinks();
    Q_DISABLE_COPY_MOVE(VethLinks)

    bool Made() const { return m_made; }

private:
    bool m_made = false;
};

} // namespace zeltest
