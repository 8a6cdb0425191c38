#pragma once

namespace platform {

// Maps the forms' Windows font names to installed fonts that cover Japanese.
// Needs the application object; call once at start-up.
void InstallFontSubstitutes();

} // namespace platform
