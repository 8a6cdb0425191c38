#pragma once

#include "discovery/FinderTraffic.h"
#include "discovery/PortHolder.h"
#include "discovery/SystemAddressList.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// The most likely reason why a search found nothing, in the order they are looked for:
// the finder's port is held by another program (no answer can reach us); no interface can
// reach a unit; datagrams came to the port but none was a unit's reply (so nothing stops
// them on the way in: something else sends there, and the unit is silent); otherwise a
// host firewall that drops the unit's answers to a broadcast.
struct NotFoundCause {
    enum class Kind { PortInUse, NoInterface, Firewall, OnlyOtherDatagrams };
    Kind kind = Kind::Firewall;
    std::optional<PortHolder> holder; // PortInUse: who holds the port, where /proc tells
    std::uint64_t datagrams = 0;      // OnlyOtherDatagrams: how many came

    // `portError` is the finder's (0 when its port was bound), `searched` the number of
    // interfaces or addresses the search went over, `links` the system's interfaces,
    // `traffic` what came to the finder's port.
    static NotFoundCause Diagnose(int portError, int searched,
                                  std::span<const SystemAddressRow> links,
                                  FinderTraffic traffic = {},
                                  const std::filesystem::path& proc = "/proc");
};
