#include "terminal/TextWidth.h"

#include <cwchar>

namespace {

// A character the locale cannot show (a control character, or any beyond ASCII where the
// locale is not UTF-8) is written as one character all the same.
int CharColumns(char32_t c) {
    const int columns = ::wcwidth(static_cast<wchar_t>(c));
    return columns < 0 ? 1 : columns;
}

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

int DisplayColumns(const QString& text) {
    int columns = 0;
    for (const char32_t c : text.toUcs4()) {
        columns += CharColumns(c);
    }
    return columns;
}

int DisplayColumns(std::string_view utf8) {
    return DisplayColumns(FromUtf8(utf8));
}

std::string CutToColumns(std::string_view utf8, int columns) {
    QString kept;
    for (const char32_t c : FromUtf8(utf8).toUcs4()) {
        columns -= CharColumns(c);
        if (columns < 0) {
            break;
        }
        kept += QString::fromUcs4(&c, 1);
    }
    return kept.toStdString();
}
