#pragma once

#include "discovery/PortHolder.h"
#include "discovery/SystemAddressList.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// The most likely reason why a search found nothing, in the order they are looked for:
// the finder's port is held by another program (no answer can reach us); no interface can
// reach a unit; otherwise a host firewall that drops the unit's answers to a broadcast.
struct NotFoundCause {
    enum class Kind { PortInUse, NoInterface, Firewall };
    Kind kind = Kind::Firewall;
    std::optional<PortHolder> holder; // PortInUse: who holds the port, where /proc tells

    // `portError` is the finder's (0 when its port was bound), `searched` the number of
    // interfaces or addresses the search went over, `links` the system's interfaces.
    static NotFoundCause Diagnose(int portError, int searched,
                                  std::span<const SystemAddressRow> links,
                                  const std::filesystem::path& proc = "/proc");
};
