#pragma once

#include <QRect>

class QProgressBar;

namespace platform {

// Moves `bar` to `value` without painting it, and returns the part of the bar, in its
// parent's coordinates, whose look has changed: the columns between the old and the new
// position with the edge drawn at each. QProgressBar::setValue would paint the whole bar
// at once, which costs more than the transfer of a block, and inside a paint handler of a
// window around it would paint that window again, recursively. Empty when nothing moved.
QRect SetProgressPosition(QProgressBar& bar, int value);

} // namespace platform
