/*
 * Picks one cause for a fruitless search: the tests run in a fixed order and the first that fits
 * wins, so a held port hides a missing interface. The default, a firewall, remains when none fits.
 */
#include "discovery/NotFoundCause.h"

#include "discovery/DiscoveryDatagram.h"

#include <cerrno>

NotFoundCause NotFoundCause::Diagnose(int portError, int searched,
                                      std::span<const SystemAddressRow> links,
                                      FinderTraffic traffic, const std::filesystem::path& proc) {
    NotFoundCause cause;
    // Other port errors name no cause and fall through.
    if (portError == EADDRINUSE) {
        cause.kind = Kind::PortInUse;
        cause.holder = FindUdpPortHolder(DiscoveryDatagram::kFinderPort, proc);
    } else if (searched <= 0 || !AnyLinkCanReachTheLan(links)) {
        cause.kind = Kind::NoInterface;
    } else if (traffic.datagrams > 0 && traffic.unitReplies == 0) {
        cause.kind = Kind::OnlyOtherDatagrams;
        cause.datagrams = traffic.datagrams;
    }
    return cause;
}
