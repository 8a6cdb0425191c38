#pragma once

namespace platform {

// Installs the presenter that shows message boxes as modal Qt boxes owned by the
// application's active top-level window (no owner when there is none).
void InstallQtMessageBoxPresenter();

} // namespace platform
