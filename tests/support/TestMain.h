#pragma once

// Beside the shared test main: a failed check on a Qt string shows the string's text,
// not its bytes.

#include <ostream>

#include <QString>

// Found by GoogleTest for every QString it prints.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
