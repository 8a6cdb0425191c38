#pragma once

// The program's version record, as the application object carries it: what it is, which
// version, and whose.
namespace VersionInfo {

inline constexpr auto kProductName = "ZEL";
inline constexpr auto kVersion = "1.30";
inline constexpr auto kCompanyName = "ZEL Home Systems";

// Hands the record to the application object as its name, version and maker, and
// names the desktop entry that describes it. Call once the application object exists.
void Apply();

} // namespace VersionInfo
