/*
 * Encodes the probe and judges replies in two stages that keep form apart from choice. ParseReply
 * turns raw bytes into a Reply or nothing, and Accepts then holds that Reply against the search
 * flags and version bound. The functions keep no state between calls.
 */
#include "discovery/DiscoveryDatagram.h"

#include <algorithm>
#include <string_view>

namespace DiscoveryDatagram {
namespace {

constexpr std::string_view kTag = "REPLY";

// High byte first: 01 00 reads as 0x0100. The caller must ensure that offset + 1 is in range.
std::uint16_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

} // namespace

Datagram BuildProbe(std::uint32_t searchFlags) {
    Datagram probe{};
    std::copy(kTag.begin(), kTag.end(), probe.begin());
    probe[5] = kRevision >> 8;
    probe[6] = kRevision & 0xFF;
    const std::uint32_t selector = searchFlags & 3;
    // Flags 0x5 give selector 1, as the mask drops the version bits; both accept bits give 3, sent
    // as 0.
    probe[7] = static_cast<std::uint8_t>(selector == 3 ? 0 : selector);
    probe[8] = 0x01;
    probe[9] = 0x00;
    std::fill(probe.begin() + 10, probe.end(), 0xFF);
    return probe;
}

std::optional<Reply> ParseReply(std::span<const std::uint8_t> datagram) {
    // The size test must come first: it keeps the tag comparison and the fixed offsets below
    // inside the datagram.
    if (datagram.size() != kSize || !std::equal(kTag.begin(), kTag.end(), datagram.begin())) {
        return std::nullopt;
    }
    if (ReadWord(datagram, 5) > kRevision) {
        return std::nullopt;
    }
    const int unitType = datagram[7];
    if (unitType != kBaseUnit && unitType != kChildUnit) {
        return std::nullopt;
    }
    return Reply{unitType, ReadWord(datagram, 8)};
}

bool Accepts(std::uint32_t searchFlags, std::uint16_t versionBound, const Reply& reply) {
    const bool typeWanted = (reply.unitType == kBaseUnit && (searchFlags & kAcceptBaseUnit) != 0) ||
                            (reply.unitType == kChildUnit && (searchFlags & kAcceptChildUnit) != 0);
    if (!typeWanted) {
        return false;
    }
    switch (searchFlags & kVersionFilter) {
    case kVersionAtMost:
        return reply.version <= versionBound;
    case kVersionAtLeast:
        return reply.version >= versionBound;
    default:
        return true;
    }
}

} // namespace DiscoveryDatagram
