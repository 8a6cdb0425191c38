#pragma once

#include <QtGlobal>

namespace zeltest {

// A stateful host firewall on the program's side of the test LAN, as ufw's default policy
// or firewalld's public zone sets it up: inbound traffic is dropped unless it belongs to a
// connection the firewall knows (a reply to what the program sent to that address), or
// comes over loopback. A unit's answer to a broadcast probe comes from its own address, so
// it is new traffic and dropped; its answer to a probe sent to its address passes.
// It starts knowing no connection, as one just switched on: what earlier tests of the
// program exchanged with a unit does not let a later answer through. Removed again when
// destroyed.
class HostFirewall {
public:
    explicit HostFirewall(bool openFindersPort = false);
    ~HostFirewall();
    Q_DISABLE_COPY_MOVE(HostFirewall)

    bool Active() const { return m_active; }

    // Empties the connection tracking table of this network namespace (ctnetlink's delete
    // with no tuple): a unit's answer to a broadcast then passes no more for having
    // answered a probe to its own address a moment before.
    static bool ForgetConnections();

private:
    bool m_active = false;
};

} // namespace zeltest
