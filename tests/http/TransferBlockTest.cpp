/*
 * Checks the framing of one image block and the cutting of error texts to the client's fixed
 * buffer. A frame is six header bytes (two fixed, block number, checksum) followed by 20480
 * payload bytes, and the block offset counts from behind the image header. The checksum is first
 * tested alone against known sums, then used to work out the header expected in whole frames. The
 * text cases compare the copied result with an exact string and also test it for UTF-8 form.
 */
#include "image/TransferBlock.h"

#include "http/ErrorText.h"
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
    // The sum runs over big-endian 16-bit words, starts from the block number and keeps 16 bits.
    // 0x1234 + 0x5678 = 0x68AC; 10240 words of 0xFFFF leave 0xD800, and block 1 makes 0xD801;
    // 0xFFFF + 31 = 0x1001E, kept as 0x001E.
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
        // The tail ends exactly at the last payload byte, so a sum that stops a word early fails
        // the carry case.
        std::ranges::copy(c.tail, payload.end() - static_cast<std::ptrdiff_t>(c.tail.size()));
        EXPECT_EQ(TransferBlock::Checksum(payload, c.block), c.checksum) << c.what;
    }
}

TEST(TransferBlockFrame, FirstAndLastBlockCarryTheImageBytesBehindTheHeader) {
    const auto image = UpdateImage::Embedded();
    ASSERT_EQ(image.size(), UpdateImage::kImageSize);
    // First byte = 512 + block * 20480: block 31 starts at 512 + 634880 = 635392 and ends 20479
    // bytes later, at the image's last byte, 655871.
    const struct {
        std::uint16_t block;
        std::size_t firstImageByte;
        std::size_t lastImageByte;
    } cases[] = {{0, 512, 20991}, {31, 635392, 655871}};
    for (const auto& c : cases) {
        std::array<std::uint8_t, kFrameSize> frame{};
        frame.fill(0x5A); // whatever the last block left
        TransferBlock::Build(frame, image.data(), c.block * kBlockPayloadSize, c.block);
        ASSERT_EQ(c.lastImageByte - c.firstImageByte + 1, kBlockPayloadSize);
        EXPECT_TRUE(std::equal(frame.begin() + 6, frame.end(), image.begin() + c.firstImageByte))
            << "block " << c.block;
        const std::span<const std::uint8_t, kBlockPayloadSize> payload(frame.data() + 6,
                                                                       kBlockPayloadSize);
        // Summed over the frame's own payload, already compared with the image, so the header
        // check depends only on Checksum. Block number and checksum are both sent high byte first.
        const std::uint16_t checksum = TransferBlock::Checksum(payload, c.block);
        const std::array<std::uint8_t, 6> header = {0xAA,
                                                    0x99,
                                                    0x00,
                                                    static_cast<std::uint8_t>(c.block),
                                                    static_cast<std::uint8_t>(checksum >> 8),
                                                    static_cast<std::uint8_t>(checksum)};
        EXPECT_TRUE(std::equal(header.begin(), header.end(), frame.begin())) << "block " << c.block;
    }
}

TEST(TransferBlockFrame, NoHeaderByteOfTheImageIsSent) {
    // An image whose header is all 0xEE and payload all zero: block 0 must hold no 0xEE.
    std::vector<std::uint8_t> image(UpdateImage::kImageSize, 0x00);
    // 0xEE cannot come from elsewhere: the payload is zero, and for block 0 the number and
    // checksum are zero too. A hit would mean the offset was taken from the image's start.
    std::fill_n(image.begin(), UpdateImage::kHeaderSize, 0xEE);
    std::array<std::uint8_t, kFrameSize> frame{};
    TransferBlock::Build(frame, image.data(), 0, 0);
    EXPECT_EQ(std::ranges::count(frame, 0xEE), 0);
    EXPECT_EQ(frame[4], 0x00);
    EXPECT_EQ(frame[5], 0x00);
}

// Whether `s` is well-formed UTF-8 (enough for the texts below).
bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xE3 means 3 bytes. 0x80 to 0xBF can only continue a
        // character, so in lead position it yields 0 and fails.
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0 || i + length > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(ErrorText, CutToSeventyNineBytesOnACharacterBoundary) {
    const std::string a76(76, 'a');
    const std::string a78(78, 'a');
    const std::string a77(77, 'a');
    const std::string jp = "アップデートできませんでした。"; // 15 characters of 3 bytes
    // The limit is 79 bytes plus the terminator. 76 + 3 = 79 fits; 77 + 3 = 80 does not, so the
    // whole character goes and 77 bytes stay. Three times the 45-byte text is cut to 26 * 3 = 78,
    // as byte 79 would begin a 27th character. The literal before "b" is split because b is a hex
    // digit and would join the \x82 escape.
    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"short text unchanged", "URLが不適切です。", "URLが不適切です。"},
        {"ASCII cut at 79", std::string(100, 'x'), std::string(79, 'x')},
        {"exactly 79 bytes kept", std::string(79, 'y'), std::string(79, 'y')},
        {"3-byte character ends at byte 79",
         a76 + "\xE3\x81\x82"
               "b",
         a76 + "\xE3\x81\x82"},
        {"3-byte character would need byte 80", a77 + "\xE3\x81\x82", a77},
        {"3-byte character would need bytes 80, 81", a78 + "\xE3\x81\x82", a78},
        {"4-byte character across the cut", a76 + "\xF0\x9F\x98\x80", a76},
        {"Japanese three times: 26 whole characters", jp + jp + jp, (jp + jp).substr(0, 78)},
        {"stops at an embedded zero", std::string("abc\0def", 7), "abc"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        std::array<char, http::kErrorTextSize> out{};
        // The filler holds no zero, so the terminator that ends `got` must have been written by
        // CopyErrorText.
        out.fill('#');
        http::CopyErrorText(out, c.text);
        const std::string got(out.data());
        EXPECT_LE(got.size(), 79U) << c.what;
        EXPECT_TRUE(IsUtf8(got)) << c.what;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

} // namespace
