#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The discovery probe and the unit's reply: 16 bytes each, both starting with the tag
// "REPLY", multi-byte fields big-endian.
namespace DiscoveryDatagram {

inline constexpr std::size_t kSize = 16;
inline constexpr std::uint16_t kUnitPort = 12103;   // where units listen for probes
inline constexpr std::uint16_t kFinderPort = 12104; // where the finder sends from
inline constexpr std::uint16_t kRevision = 0x0100;  // ours, and the highest we accept
inline constexpr int kBaseUnit = 0x80;
inline constexpr int kChildUnit = 0x81;

// Search flags: which replies to accept. A UnitKind (1 base, 2 child) is a complete value.
inline constexpr std::uint32_t kAcceptBaseUnit = 0x1;
inline constexpr std::uint32_t kAcceptChildUnit = 0x2;
inline constexpr std::uint32_t kVersionAtMost = 0x4;  // version <= bound
inline constexpr std::uint32_t kVersionAtLeast = 0x8; // version >= bound
inline constexpr std::uint32_t kVersionFilter = 0xC;  // both bits: no filter

using Datagram = std::array<std::uint8_t, kSize>;

// What a valid reply says about the unit.
struct Reply {
    int unitType = 0;
    std::uint16_t version = 0;

    friend bool operator==(const Reply&, const Reply&) = default;
};

// The probe for `searchFlags`: its unit selector is 1 (base), 2 (child) or 0 (either).
Datagram BuildProbe(std::uint32_t searchFlags);

// The reply a datagram holds: exactly 16 bytes, tag "REPLY", revision at most ours,
// unit type 0x80 or 0x81. Nothing for anything else.
std::optional<Reply> ParseReply(std::span<const std::uint8_t> datagram);

// Whether a valid reply is one the search wants: its unit type's flag is set and its
// version passes the version filter against `versionBound`.
bool Accepts(std::uint32_t searchFlags, std::uint16_t versionBound, const Reply& reply);

} // namespace DiscoveryDatagram
