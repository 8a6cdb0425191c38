#pragma once

#include <QString>

namespace platform {

// Loads user-visible text number `id` from the program's string table;
// a number the table does not have gives an empty text.
QString LoadString(unsigned id);

} // namespace platform
