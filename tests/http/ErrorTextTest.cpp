// The client's error text: at most 79 bytes of UTF-8, cut at a whole character.
#include "http/ErrorText.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace {

// Whether `s` is well-formed UTF-8 (enough for the texts below).
bool IsUtf8(const std::string& s) {
    // No step in the loop header: the index moves by the length of the character just checked, so
    // it stands on a lead byte each time round.
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // Thresholds run from high to low after the ASCII test. What is left, 0x80 to 0xBF, is a
        // continuation byte and cannot begin a character, so it gets length 0 and is rejected.
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        // The second half catches a character whose tail was cut off, which a cut at a plain byte
        // count would leave behind.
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
    // The Japanese row in numbers: one copy is 45 bytes, three are 135. 26 characters make 78
    // bytes and a 27th would end at 81, so one byte of the 79 stays unused.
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
        // With no zero in the buffer beforehand, the terminator that ends `got` below has to come
        // from the copy, for the empty text too.
        out.fill('#');
        http::CopyErrorText(out, c.text);
        const std::string got(out.data());
        EXPECT_LE(got.size(), 79U) << c.what;
        EXPECT_TRUE(IsUtf8(got)) << c.what;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

} // namespace
