#pragma once

#include <QString>

// The program's version record: what it is, which version, and whose.
namespace VersionInfo {

inline constexpr auto kProductName = "ZEL";
inline constexpr auto kFileDescription = "ZEL firmware updater";
inline constexpr auto kVersion = "1.30";
inline constexpr auto kFileVersion = "1.3.0.0";
inline constexpr auto kInternalName = "ZELK720TUpdater";
inline constexpr auto kCompanyName = "ZEL Home Systems";
inline constexpr auto kLegalCopyright = "Copyright (C) ZEL Home Systems";
QString Comments(); // Japanese, hence not a narrow constant

// Hands the record to the application object as its name, version and maker, and
// names the desktop entry that describes it. Call once the application object exists.
void Apply();

} // namespace VersionInfo
