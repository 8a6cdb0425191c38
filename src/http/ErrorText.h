#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace http {

inline constexpr std::size_t kErrorTextSize = 80;

// Copies `text` into `dest`: at most 79 bytes and the terminating zero, cut before a
// UTF-8 sequence that would not fit whole.
void CopyErrorText(std::span<char, kErrorTextSize> dest, std::string_view text);

} // namespace http
