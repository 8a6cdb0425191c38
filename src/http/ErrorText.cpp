#include "http/ErrorText.h"

#include <algorithm>
#include <cstring>

namespace http {
namespace {
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
constexpr std::size_t kLongestSequence = 4;
} // namespace

void CopyErrorText(std::span<char, kErrorTextSize> dest, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::size_t n = std::min(text.size(), kErrorTextSize - 1);
    if (n < text.size() && IsContinuationByte(text[n])) {
        // The first byte left out continues a sequence: leave out all of that sequence.
        std::size_t start = n;
        while (start > 0 && n - start < kLongestSequence - 1 &&
               IsContinuationByte(text[start - 1])) {
            --start;
        }
        // A longer run of continuation bytes is no UTF-8: then any cut will do.
        if (start > 0 && !IsContinuationByte(text[start - 1])) {
            n = start - 1;
        }
    }
    if (n > 0) {
        std::memcpy(dest.data(), text.data(), n);
    }
    dest[n] = '\0';
}

} // namespace http
