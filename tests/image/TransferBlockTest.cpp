#include "image/TransferBlock.h"

#include "image/UpdateImage.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using TransferBlock::kFrameSize;
using UpdateImage::kBlockPayloadSize;

TEST(TransferBlockChecksum, SamplePayloads) {
    const struct {
        const char* what;
        std::uint16_t block;
        std::vector<std::uint8_t> head; // first payload bytes, the rest zero
        std::vector<std::uint8_t> tail; // last payload bytes
        std::uint8_t fill;
        std::uint16_t checksum;
    } cases[] = {
        {"zeros, block 0", 0, {}, {}, 0x00, 0x0000},
        {"zeros, block 3", 3, {}, {}, 0x00, 0x0003},
        {"12 34 56 78 then zeros", 0, {0x12, 0x34, 0x56, 0x78}, {}, 0x00, 0x68AC},
        {"all FF, block 1", 1, {}, {}, 0xFF, 0xD801},
        {"carry out of 16 bits dropped", 31, {}, {0xFF, 0xFF}, 0x00, 0x001E},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, kBlockPayloadSize> payload{};
        payload.fill(c.fill);
        std::ranges::copy(c.head, payload.begin());
        std::ranges::copy(c.tail, payload.end() - static_cast<std::ptrdiff_t>(c.tail.size()));
        EXPECT_EQ(TransferBlock::Checksum(payload, c.block), c.checksum) << c.what;
    }
}

TEST(TransferBlockFrame, FirstAndLastBlockCarryTheImageBytesBehindTheHeader) {
    const auto image = UpdateImage::Embedded();
    ASSERT_EQ(image.size(), UpdateImage::kImageSize);
    // The headers the unit must receive, worked out from res/image/zel-k720t-1.30.bin
    // apart from the program, in Python: for block b, p = bytes 512 + b * 0x5000 on, 0x5000
    // of them, and the checksum is
    //   (b + sum(int.from_bytes(p[i:i+2], 'big') for i in range(0, len(p), 2))) % 0x10000
    const struct {
        std::uint16_t block;
        std::size_t firstImageByte;
        std::size_t lastImageByte;
        std::array<std::uint8_t, 6> header;
    } cases[] = {
        {0, 512, 20991, {0xAA, 0x99, 0x00, 0x00, 0x6D, 0x7A}},
        {31, 635392, 655871, {0xAA, 0x99, 0x00, 0x1F, 0x62, 0x51}},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, kFrameSize> frame{};
        frame.fill(0x5A); // whatever the last block left
        TransferBlock::Build(frame, image.data(), c.block * kBlockPayloadSize, c.block);
        ASSERT_EQ(c.lastImageByte - c.firstImageByte + 1, kBlockPayloadSize);
        EXPECT_TRUE(std::equal(frame.begin() + 6, frame.end(), image.begin() + c.firstImageByte))
            << "block " << c.block;
        EXPECT_TRUE(std::equal(c.header.begin(), c.header.end(), frame.begin()))
            << "block " << c.block;
    }
}

TEST(TransferBlockFrame, NoHeaderByteOfTheImageIsSent) {
    // An image whose header is all 0xEE and payload all zero: block 0 must hold no 0xEE.
    std::vector<std::uint8_t> image(UpdateImage::kImageSize, 0x00);
    std::fill_n(image.begin(), UpdateImage::kHeaderSize, 0xEE);
    std::array<std::uint8_t, kFrameSize> frame{};
    TransferBlock::Build(frame, image.data(), 0, 0);
    EXPECT_EQ(std::ranges::count(frame, 0xEE), 0);
    EXPECT_EQ(frame[4], 0x00);
    EXPECT_EQ(frame[5], 0x00);
}

} // namespace
