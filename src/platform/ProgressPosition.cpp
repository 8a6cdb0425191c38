#include "platform/ProgressPosition.h"

#include <QProgressBar>

namespace platform {

void SetProgressPosition(QProgressBar& bar, int value) {
    if (bar.value() == value) {
        return;
    }
    // With updates off, setValue's own repaint does nothing; turning them on again only
    // marks the bar for its next paint.
    const bool updates = bar.updatesEnabled();
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(updates);
}

} // namespace platform
