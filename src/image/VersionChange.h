#pragma once

#include <cstdint>

// What installing the image does to a unit's firmware, judged from the version the unit
// reported. Both front ends install over the same or a newer version only when the user
// says so.
enum class VersionChange {
    Upgrade,   // the unit runs an older version: the normal case, nothing to ask
    Reinstall, // the unit runs the image's version already
    Downgrade, // the unit runs a newer version than the image's
};

// Versions are four BCD digits (0x0130 is Ver.1.30), so they compare as numbers.
constexpr VersionChange ChangeOf(std::uint16_t unitVersion, std::uint16_t imageVersion) {
    if (unitVersion == imageVersion) {
        return VersionChange::Reinstall;
    }
    return unitVersion > imageVersion ? VersionChange::Downgrade : VersionChange::Upgrade;
}
