#pragma once

#include <charconv>
#include <cstring>
#include <optional>

namespace zelbench {

// A count given on the command line; nothing when `text` is not a whole decimal number
// (atoi would read "x" as 0 and "5x" as 5).
inline std::optional<int> CountArgument(const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace zelbench
