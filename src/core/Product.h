#pragma once

#include <QString>

// Who the program is, for both front ends: the lock that one updater on the computer
// holds, whichever front end it is, and the versions that --help and --version name.
namespace product {

// The single-instance lock of the window and of zel-update alike: an abstract socket name.
inline constexpr const char* kLockName = "ZELUpdater";

// The project's version: "1.3.0".
QString ProgramVersion();
// The version of the built-in update image as every text writes it: "Ver.1.30".
QString ImageVersionText();

} // namespace product
