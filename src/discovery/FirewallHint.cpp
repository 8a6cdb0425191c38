/*
 * Builds the firewall advice around kFinderPort, so the port in the message and in both suggested
 * commands follows that constant.
 */
#include "discovery/FirewallHint.h"

#include "discovery/DiscoveryDatagram.h"

std::string FirewallReason() {
    const std::string port = std::to_string(DiscoveryDatagram::kFinderPort);
    return "no unit answered. A host firewall may be dropping the unit's replies to UDP port " +
           port + "; open it as root with 'ufw allow " + port +
           "/udp' or 'firewall-cmd --add-port=" + port + "/udp'.";
}

std::string FirewallHint(std::string_view program) {
    return std::string(program) + ": " + FirewallReason();
}
