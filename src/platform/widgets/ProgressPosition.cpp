#include "platform/widgets/ProgressPosition.h"

#include <algorithm>

#include <QProgressBar>

namespace platform {
namespace {
// Wider than the edge any style draws at the end of the filled part.
constexpr int kEdgePixels = 4;
} // namespace

QRect SetProgressPosition(QProgressBar& bar, int value) {
    const int before = bar.value();
    // With updates off, setValue's own repaint does nothing. The flag is set directly:
    // setUpdatesEnabled(true) would mark the whole bar for painting again.
    const bool updatesOff = bar.testAttribute(Qt::WA_UpdatesDisabled);
    bar.setAttribute(Qt::WA_UpdatesDisabled, true);
    bar.setValue(value);
    bar.setAttribute(Qt::WA_UpdatesDisabled, updatesOff);
    const int after = bar.value();
    if (after == before) {
        return {};
    }
    const QRect area = bar.geometry();
    const qint64 span = std::max<qint64>(1, qint64(bar.maximum()) - bar.minimum());
    const auto column = [&](int v) {
        return area.left() + static_cast<int>((qint64(v) - bar.minimum()) * area.width() / span);
    };
    if (bar.orientation() == Qt::Vertical || bar.invertedAppearance()) {
        return area; // not the program's bars; all of it
    }
    const int from = std::min(column(before), column(after)) - kEdgePixels;
    const int to = std::max(column(before), column(after)) + kEdgePixels;
    return QRect(from, area.top(), to - from + 1, area.height()).intersected(area);
}

} // namespace platform
