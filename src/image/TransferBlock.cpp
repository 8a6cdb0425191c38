/*
 * Frames one payload block for the upload: the block is copied in behind the six header bytes, the
 * checksum is taken over that copy, and the header is written last.
 */
#include "image/TransferBlock.h"

#include <algorithm>

namespace TransferBlock {

std::uint16_t Checksum(std::span<const std::uint8_t, UpdateImage::kBlockPayloadSize> payload,
                       std::uint16_t block) {
    // Starting from the block number gives the same payload a different checksum in another block.
    std::uint32_t sum = block;
    for (std::size_t i = 0; i < payload.size(); i += 2) {
        sum += static_cast<std::uint32_t>(payload[i] << 8 | payload[i + 1]);
    }
    return static_cast<std::uint16_t>(sum);
}

void Build(std::span<std::uint8_t, kFrameSize> frame, const std::uint8_t* image,
           std::uint32_t payloadOffset, std::uint16_t block) {
    const auto payload = frame.subspan<kHeaderSize>();
    // Offsets count from the payload, not the image: block 1, at 0x5000, starts at image byte
    // 0x5200.
    const std::uint8_t* from = image + UpdateImage::kHeaderSize + payloadOffset;
    std::copy(from, from + payload.size(), payload.begin());
    const std::uint16_t checksum = Checksum(payload, block);
    frame[0] = kMarker0;
    frame[1] = kMarker1;
    frame[2] = static_cast<std::uint8_t>(block >> 8);
    frame[3] = static_cast<std::uint8_t>(block);
    frame[4] = static_cast<std::uint8_t>(checksum >> 8);
    frame[5] = static_cast<std::uint8_t>(checksum);
}

} // namespace TransferBlock
