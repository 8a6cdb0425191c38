#pragma once

#include "platform/MessageBox.h"

#include <memory>

class QMessageBox;

namespace platform {

// The box the presenter shows for `call`, not yet shown: a dialog of the main window,
// which the display server keeps it over; before the main window shows and after it has
// gone, a window of its own, which the display server places as any new window. It is
// wide enough for its caption to show the title whole.
std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxCall& call);

// Installs the presenter that shows message boxes as modal Qt boxes, as MakeQtMessageBox
// makes them.
void InstallQtMessageBoxPresenter();

} // namespace platform
