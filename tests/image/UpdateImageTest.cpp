/*
 * Holds the update image linked into the program to fixed facts about its bytes and to the file in
 * the source tree, then holds the payload digest to a SHA-256 worked out here by the toolkit. The
 * lookup by type and number must lead to the same bytes as Embedded(), which the other tests then
 * read. Tests that open the file find it through ZEL_SOURCE_DIR; where that is not set the path
 * starts at /res, and the open check ends the test. The tests share no changing state and can run
 * in any order.
 */
#include "image/UpdateImage.h"

#include "image/PayloadDigest.h"

#include <algorithm>
#include <cstdlib>

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Found by type "File" in any case and number 134, at its full size; nothing else is there.
TEST(UpdateImage, TheImageIsFoundByTypeAndNumberAlone) {
    const std::uint8_t* image = UpdateImage::Embedded().data();
    const struct {
        const char* type;
        int id;
        bool found;
    } cases[] = {
        {"File", 134, true},  {"FILE", 134, true},   {"file", 134, true},
        {"File", 135, false}, {"File", 0, false},    {"Data", 134, false},
        {"Fil", 134, false},  {"Files", 134, false}, {"", 134, false},
    };
    for (const auto& c : cases) {
        const auto found = UpdateImage::FindResource(c.type, c.id);
        // The pointers are compared, not the bytes: a hit must be the embedded image itself and no
        // copy of it, and a miss must be null with size 0.
        EXPECT_EQ(found.data(), c.found ? image : nullptr) << c.type << ' ' << c.id;
        // 655872 is the 512 header bytes and 32 blocks of 20480.
        EXPECT_EQ(found.size(), c.found ? 655872U : 0U) << c.type << ' ' << c.id;
    }
}

TEST(UpdateImage, HeaderHasTheDocumentedLayout) {
    const auto image = UpdateImage::Embedded();
    ASSERT_EQ(image.size(), UpdateImage::kImageSize);
    // Nothing here checks the range, so the size check above has to come first. The furthest read
    // ends at 0x020 + 480 = 512.
    const auto bytes = [&](size_t from, size_t n) {
        return std::vector<std::uint8_t>(image.begin() + from, image.begin() + from + n);
    };
    EXPECT_EQ(bytes(0x000, 4), (std::vector<std::uint8_t>{'Z', 'L', 'F', 'W'}));
    EXPECT_EQ(bytes(0x004, 2), (std::vector<std::uint8_t>{0x00, 0x02}));
    EXPECT_EQ(bytes(0x006, 10), std::vector<std::uint8_t>(10, 0x00));
    EXPECT_EQ(bytes(0x010, 2), (std::vector<std::uint8_t>{0x55, 0xAA}));
    EXPECT_EQ(bytes(0x012, 2), (std::vector<std::uint8_t>{0x01, 0x30}));
    EXPECT_EQ(bytes(0x014, 2), (std::vector<std::uint8_t>{0xE0, 0xE5}));
    EXPECT_EQ(bytes(0x016, 10), std::vector<std::uint8_t>(10, 0x00));
    // The ranges follow one another without a gap, 4 + 2 + 10 + 2 + 2 + 2 + 10 + 480 = 512, so a
    // change to any header byte fails here.
    EXPECT_EQ(bytes(0x020, 480), std::vector<std::uint8_t>(480, 0xFF));
    EXPECT_EQ(UpdateImage::ReadVersion(image.data()), 0x0130);
}

TEST(UpdateImage, EmbeddedBytesAreTheCommittedFileAndEveryBlockDiffers) {
    const auto image = UpdateImage::Embedded();
    QFile file(QString::fromUtf8(std::getenv("ZEL_SOURCE_DIR")) +
               QStringLiteral("/res/image/zel-k720t-1.30.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray committed = file.readAll();
    // This must stop the test on a difference: std::equal below takes its length from the image
    // alone and would read past the end of a shorter file.
    ASSERT_EQ(static_cast<size_t>(committed.size()), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(),
                           reinterpret_cast<const std::uint8_t*>(committed.constData())));

    const QByteArrayView payload(image.data() + UpdateImage::kHeaderSize,
                                 UpdateImage::kPayloadSize);
    // The comparison above still holds when file and program change together; this fixed digest
    // fails as soon as the payload is another one.
    EXPECT_EQ(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex(),
              QByteArray("123488eb7696baa19e564d1e76abf3ba6b104a70353aaa676bf0e5ef942ca54a"));

    std::vector<QByteArray> blocks;
    for (std::uint32_t n = 0; n < UpdateImage::kBlockCount; ++n) {
        const qsizetype offset = static_cast<qsizetype>(n) * UpdateImage::kBlockPayloadSize;
        blocks.push_back(payload.sliced(offset, UpdateImage::kBlockPayloadSize).toByteArray());
    }
    // Sorting puts equal blocks side by side, so one pass over neighbours finds a repeat wherever
    // the two stood.
    std::ranges::sort(blocks);
    EXPECT_EQ(std::ranges::adjacent_find(blocks), blocks.end());
}

// The digest the build compiled in is the SHA-256 of the image file from byte 512 on: of
// what the unit gets, not of the header, which never leaves the program.
TEST(PayloadDigest, TheBuiltInDigestIsThatOfTheFilesPayload) {
    QFile file(QString::fromUtf8(std::getenv("ZEL_SOURCE_DIR")) +
               QStringLiteral("/res/image/zel-k720t-1.30.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray committed = file.readAll();
    ASSERT_EQ(committed.size(), qsizetype{UpdateImage::kImageSize});
    const QByteArray builtIn = PayloadDigest::BuiltIn();
    ASSERT_EQ(builtIn.size(), PayloadDigest::kSize);
    EXPECT_EQ(builtIn, QCryptographicHash::hash(committed.mid(UpdateImage::kHeaderSize),
                                                QCryptographicHash::Sha256));
    // Guards against a digest taken over the whole file, header included.
    EXPECT_NE(builtIn, QCryptographicHash::hash(committed, QCryptographicHash::Sha256));
    // Of() is given the start of the image and no length: it passes over the header itself and
    // needs a full-size image behind the pointer.
    EXPECT_EQ(PayloadDigest::Of(UpdateImage::Embedded().data()), builtIn);
}

// One bit anywhere in the payload changes the digest; the header does not enter it.
TEST(PayloadDigest, EveryPayloadByteCountsAndNoHeaderByte) {
    const auto embedded = UpdateImage::Embedded();
    // The edges on both sides: 512 is the first byte that counts, 20991 ends block 0, 352914 lies
    // inside block 17 and 655871 is the last byte, while 511 is the last that does not count.
    const struct {
        std::uint32_t offset; // in the image
        bool counts;
    } cases[] = {
        {UpdateImage::kHeaderSize, true},
        {UpdateImage::kHeaderSize + UpdateImage::kBlockPayloadSize - 1, true},
        {UpdateImage::kHeaderSize + 17 * UpdateImage::kBlockPayloadSize + 4242, true},
        {UpdateImage::kImageSize - 1, true},
        {0x000, false},
        {UpdateImage::kVersionOffset, false},
        {UpdateImage::kHeaderSize - 1, false},
    };
    for (const auto& c : cases) {
        for (const std::uint8_t bit : {0x01, 0x80}) {
            // A fresh copy for each bit, so that flips do not add up and the embedded bytes stay
            // as they are.
            std::vector<std::uint8_t> image(embedded.begin(), embedded.end());
            image[c.offset] ^= bit;
            EXPECT_EQ(PayloadDigest::Of(image.data()) != PayloadDigest::BuiltIn(), c.counts)
                << "offset " << c.offset << " bit " << int{bit};
        }
    }
}

} // namespace
