#pragma once

namespace platform {

// What a screen reader gets from the program beyond the toolkit's own: every label's text
// through the Text interface, read-only fields that are not editable, the application by
// the program's name, each Announcer as a notification. Call once the application object
// exists (its own accessible widgets come before and are then overridden).
void InstallAccessibility();

} // namespace platform
