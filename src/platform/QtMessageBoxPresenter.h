#pragma once

#include "platform/MessageBox.h"

#include <memory>

class QMessageBox;

namespace platform {

// The box the presenter shows for `call`, not yet shown: owned by the application's
// active top-level window (no owner when there is none).
std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxCall& call);

// Installs the presenter that shows message boxes as modal Qt boxes owned by the
// application's active top-level window (no owner when there is none).
void InstallQtMessageBoxPresenter();

} // namespace platform
