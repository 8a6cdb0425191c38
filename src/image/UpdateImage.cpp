/*
 * Hands out the image linked into the executable as a span between two symbols, without copying
 * it. Embedded goes through FindResource, so both give the same bytes.
 */
#include "image/UpdateImage.h"

#include <algorithm>
#include <cctype>

// Placed by UpdateImage.S.
extern "C" {
extern const std::uint8_t zel_update_image_begin[];
extern const std::uint8_t zel_update_image_end[];
}

namespace UpdateImage {
namespace {

constexpr int kResourceId = 134;

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts are needed because std::tolower is undefined for a negative char.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::span<const std::uint8_t> FindResource(std::string_view type, int id) {
    if (SameName(type, "File") && id == kResourceId) {
        return {zel_update_image_begin, zel_update_image_end};
    }
    return {};
}

std::span<const std::uint8_t> Embedded() {
    return FindResource("File", kResourceId);
}

} // namespace UpdateImage
