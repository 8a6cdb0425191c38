#pragma once

#include <QIcon>

namespace platform {

// Icon resource `id` with every size drawn for it (res/icons/<id>-<size>.png);
// an icon the program does not carry gives a null icon.
QIcon LoadIcon(int id);

} // namespace platform
