/*
 * Checks how a version number becomes text and how a document takes that number from its image.
 * The formatter is tried alone through its static call, then through documents built on the
 * built-in image and on altered copies of it, where just two header bytes affect the text.
 */
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestMain.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Each byte is read as two decimal digits, the high nibble times ten plus the low one, so 0xA5
// gives 10 * 10 + 5 = 105. The low byte is padded to two digits (0x05 gives 05), the high byte is
// not.
TEST(FormatVersionText, FollowsTheBcdDigits) {
    const struct {
        std::uint16_t version;
        const char* text;
    } cases[] = {
        {0x0130, "Ver.1.30"},    {0x0105, "Ver.1.05"}, {0x0190, "Ver.1.90"},
        {0x1000, "Ver.10.00"},   {0x0000, "Ver.0.00"}, {0x9999, "Ver.99.99"},
        {0x01A5, "Ver.1.105"}, // a digit above 9 counts with its value
        {0xFFFF, "Ver.165.165"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CZELUpdaterDoc::FormatVersionText(c.version), QString::fromLatin1(c.text))
            << std::hex << c.version;
    }
}

TEST(Document, AfterConstructionWithTheBuiltInImage) {
    CZELUpdaterDoc doc;
    // Model name, exactly two blanks, version.
    EXPECT_EQ(doc.GetVersionText(), QStringLiteral("ZEL-K720T  Ver.1.30"));
    EXPECT_EQ(doc.GetVersion(), 0x0130);
    EXPECT_EQ(doc.GetSentBytes(), 0U);
    EXPECT_FALSE(CZELUpdaterDoc::IsTransferBusy());
}

// Offset 0x012 holds the high version byte and 0x013 the low one. Their neighbours 0x011 and 0x014
// are altered too, and the text must stay the same.
TEST(Document, VersionTextDependsOnlyOnTheVersionBytes) {
    const auto embedded = UpdateImage::Embedded();
    const struct {
        size_t offset;
        std::uint8_t value;
        const char* expected;
    } cases[] = {
        {0x012, 0x01, "ZEL-K720T  Ver.1.30"},  {0x013, 0x90, "ZEL-K720T  Ver.1.90"},
        {0x012, 0x12, "ZEL-K720T  Ver.12.30"}, {0x000, 'X', "ZEL-K720T  Ver.1.30"},
        {0x011, 0x00, "ZEL-K720T  Ver.1.30"},  {0x014, 0x00, "ZEL-K720T  Ver.1.30"},
        {0x1FF, 0x00, "ZEL-K720T  Ver.1.30"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> image(embedded.begin(), embedded.end());
        image[c.offset] = c.value;
        CZELUpdaterDoc doc(image.data());
        EXPECT_EQ(doc.GetVersionText(), QString::fromLatin1(c.expected)) << "offset " << c.offset;
    }
    std::vector<std::uint8_t> image(embedded.begin(), embedded.end());
    image[0x012] = 0x12;
    image[0x013] = 0x05;
    EXPECT_EQ(CZELUpdaterDoc(image.data()).GetVersionText(),
              QStringLiteral("ZEL-K720T  Ver.12.05"));
}

} // namespace
