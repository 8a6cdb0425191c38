#pragma once

#include "image/UpdateImage.h"

#include <cstdint>
#include <span>

// The body of one upload request: marker 0xAA 0x99, block number and checksum (both
// big-endian), then one block of the payload as stored.
namespace TransferBlock {

inline constexpr std::uint32_t kHeaderSize = 6;
inline constexpr std::uint32_t kFrameSize = kHeaderSize + UpdateImage::kBlockPayloadSize;
inline constexpr std::uint8_t kMarker0 = 0xAA;
inline constexpr std::uint8_t kMarker1 = 0x99;
static_assert(kFrameSize == 0x5006);

// The low 16 bits of the block number plus the payload read as big-endian 16-bit words.
std::uint16_t Checksum(std::span<const std::uint8_t, UpdateImage::kBlockPayloadSize> payload,
                       std::uint16_t block);

// Fills `frame` with block `block`, which carries the payload bytes of `image` from
// `payloadOffset` on.
void Build(std::span<std::uint8_t, kFrameSize> frame, const std::uint8_t* image,
           std::uint32_t payloadOffset, std::uint16_t block);

} // namespace TransferBlock
