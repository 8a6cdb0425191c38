#pragma once

class QProgressBar;

namespace platform {

// Moves `bar` to `value` without painting it: QProgressBar::setValue paints the bar at
// once, which inside a paint handler of a window around it paints that window again,
// recursively. The bar shows the new value with the next paint of its area.
void SetProgressPosition(QProgressBar& bar, int value);

} // namespace platform
