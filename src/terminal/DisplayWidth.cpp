#include "terminal/DisplayWidth.h"

#include <cwchar>

namespace {

// Calls `each(bytes, columns)` for every character of `text` in turn until it returns
// false; a byte that is no character is one of one column.
template <typename Each> void ForEachCharacter(std::string_view text, Each each) {
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t character = 0;
        std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
        int columns = 1;
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
            length == 0) {
            state = {};
            length = 1;
        } else if (const int width = ::wcwidth(character); width >= 0) {
            columns = width;
        }
        if (!each(length, columns)) {
            return;
        }
        at += length;
    }
}

} // namespace

int DisplayWidth(std::string_view text) {
    int columns = 0;
    ForEachCharacter(text, [&](std::size_t, int width) {
        columns += width;
        return true;
    });
    return columns;
}

std::string CutToWidth(std::string_view text, int columns) {
    std::size_t kept = 0;
    int used = 0;
    ForEachCharacter(text, [&](std::size_t bytes, int width) {
        if (used + width > columns) {
            return false;
        }
        used += width;
        kept += bytes;
        return true;
    });
    return std::string(text.substr(0, kept));
}
