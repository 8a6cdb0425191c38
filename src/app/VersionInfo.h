#pragma once

// The program's version record, as the application object carries it.
namespace VersionInfo {

// Hands the record to the application object as its name, version and maker, and
// names the desktop entry that describes it. Call once the application object exists.
void Apply();

} // namespace VersionInfo
