/*
 * Turns what is known after a fruitless search into a cause, and the cause into a message.
 * Diagnose tests the causes it can establish, in order of precedence, and NotFoundReason words the
 * result. The firewall text is the fallback, as nothing here can confirm a firewall.
 */
#include "discovery/NotFoundCause.h"

#include "discovery/DiscoveryDatagram.h"
#include "discovery/FirewallHint.h"

#include <cerrno>

NotFoundCause NotFoundCause::Diagnose(int portError, int searched,
                                      std::span<const SystemAddressRow> links,
                                      const std::filesystem::path& proc) {
    NotFoundCause cause;
    // Tested first, since a taken port prevents any answer whatever the links are like. Other port
    // errors are not told apart and go on to the link test.
    if (portError == EADDRINUSE) {
        cause.kind = Kind::PortInUse;
        // The holder may remain unknown; NotFoundReason then writes "another program".
        cause.holder = FindUdpPortHolder(DiscoveryDatagram::kFinderPort, proc);
    } else if (searched <= 0 || !AnyLinkCanReachTheLan(links)) {
        cause.kind = Kind::NoInterface;
    }
    return cause;
}

std::string NotFoundReason(const NotFoundCause& cause) {
    const std::string port = std::to_string(DiscoveryDatagram::kFinderPort);
    switch (cause.kind) {
    case NotFoundCause::Kind::PortInUse:
        return "UDP port " + port + " is in use by " +
               (cause.holder ? DescribePortHolder(*cause.holder) : std::string("another program")) +
               ", so no unit's answer can reach this program; quit that program and try again.";
    case NotFoundCause::Kind::NoInterface:
        return "no unit answered. No network interface is up with an IPv4 address; connect the "
               "computer to the unit's LAN.";
    case NotFoundCause::Kind::Firewall:
        break;
    }
    // Outside the switch, so a kind that matches no case still yields a message.
    return FirewallReason();
}

std::string NotFoundHint(std::string_view program, const NotFoundCause& cause) {
    return std::string(program) + ": " + NotFoundReason(cause);
}
