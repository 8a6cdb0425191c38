#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Layout of the built-in update image: a 512-byte header, then the payload that the
// unit receives in 32 blocks. Only the version field of the header is ever read.
namespace UpdateImage {

inline constexpr std::uint32_t kHeaderSize = 0x200;
inline constexpr std::uint32_t kPayloadSize = 0xA0000;
inline constexpr std::uint32_t kImageSize = kHeaderSize + kPayloadSize;
inline constexpr std::uint32_t kBlockPayloadSize = 0x5000;
inline constexpr std::uint32_t kBlockCount = kPayloadSize / kBlockPayloadSize;
inline constexpr std::uint32_t kVersionOffset = 0x012;
static_assert(kImageSize == 0xA0200 && kBlockCount == 32);

// Data built into the executable, found by type name (case-insensitive) and number: the
// image is "File" 134. The bytes stay valid and unchanged for the life of the process; an
// unknown resource gives an empty span.
std::span<const std::uint8_t> FindResource(std::string_view type, int id);

// The image built into the program: valid, unchanged and unowned for the life of the
// process.
std::span<const std::uint8_t> Embedded();

// Four BCD digits d3d2.d1d0, big-endian at kVersionOffset.
inline std::uint16_t ReadVersion(const std::uint8_t* image) {
    return static_cast<std::uint16_t>(image[kVersionOffset] << 8 | image[kVersionOffset + 1]);
}

} // namespace UpdateImage
