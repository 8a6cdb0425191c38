/*
 * Checks the finder's 16-byte datagrams byte by byte: the probe built from the search flags, the
 * parsing of replies, and the filter that decides whether a parsed reply is wanted. Each test runs
 * a table of cases through one function, with datagrams written as hex text. Two small converters
 * move between that text and raw bytes, and a printer makes a failed comparison of replies
 * readable. No network is needed and no state passes from one test to another.
 */
#include "discovery/DiscoveryDatagram.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace DiscoveryDatagram {
// gtest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// Reply. The stream is shared with the rest of the failure message, hence the return to decimal at
// the end.
void PrintTo(const Reply& r, std::ostream* os) {
    *os << "{type 0x" << std::hex << r.unitType << ", version 0x" << r.version << std::dec << "}";
}
} // namespace DiscoveryDatagram

namespace {

namespace dd = DiscoveryDatagram;

// Turns two digits at a time into a byte, so "5245" gives 0x52, 0x45. An odd last digit is
// dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Written as i + 1 < size() because size() - 1 would wrap round for the empty string, which
    // one of the reply cases passes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    std::string hex;
    for (const std::uint8_t b : bytes) {
        // Two digits and the terminating NUL.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

// Only byte 7, the selector, differs between the rows. It follows the two lowest flag bits: 0xD
// has 01 there and gives 1, 0x102 has 10 and gives 2, while both bits set or both clear give 0.
TEST(DiscoveryDatagram, ProbeCarriesTheUnitSelectorOfTheSearchFlags) {
    const struct {
        std::uint32_t flags;
        const char* probe;
    } cases[] = {
        {0x1, "5245504c590100010100ffffffffffff"},   // base unit: the program's own search
        {0x2, "5245504c590100020100ffffffffffff"},   // child unit
        {0x3, "5245504c590100000100ffffffffffff"},   // either: selector 0
        {0x0, "5245504c590100000100ffffffffffff"},   // neither type: selector 0 all the same
        {0xD, "5245504c590100010100ffffffffffff"},   // version filter bits stay out
        {0x102, "5245504c590100020100ffffffffffff"}, // other bits stay out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHex(dd::BuildProbe(c.flags)), c.probe) << "flags 0x" << std::hex << c.flags;
    }
}

// A reply must be exactly 16 bytes: a five-byte tag, a two-byte revision of at most 0x0100, the
// unit type 0x80 or 0x81, and a two-byte version, high byte first, so 01 30 reads as 0x0130.
TEST(DiscoveryDatagram, ParseReplyTakesOnlyWellFormedReplies) {
    using R = std::optional<dd::Reply>;
    const struct {
        const char* why = nullptr;
        const char* hex = nullptr;
        R expected;
    } cases[] = {
        {"base unit, revision 0x0100", "5245504c590100800130000000000000", dd::Reply{0x80, 0x0130}},
        {"revision 0x0000", "5245504c590000800130000000000000", dd::Reply{0x80, 0x0130}},
        {"child unit", "5245504c590100810205ffffffffffff", dd::Reply{0x81, 0x0205}},
        {"bytes 10-15 are not examined", "5245504c590100800001123456789abc",
         dd::Reply{0x80, 0x0001}},
        {"version 0xffff", "5245504c59010080ffff000000000000", dd::Reply{0x80, 0xFFFF}},
        {"revision 0x0101", "5245504c590101800130000000000000", std::nullopt},
        {"revision 0x8000 (not negative)", "5245504c598000800130000000000000", std::nullopt},
        {"revision 0xffff (not negative)", "5245504c59ffff800130000000000000", std::nullopt},
        {"unit type 0x82", "5245504c590100820130000000000000", std::nullopt},
        {"unit type 0x00", "5245504c590100000130000000000000", std::nullopt},
        {"unit type 0x7f", "5245504c5901007f0130000000000000", std::nullopt},
        {"unit type 0xff", "5245504c590100ff0130000000000000", std::nullopt},
        {"tag REPLI", "5245504c490100800130000000000000", std::nullopt},
        {"tag in lower case", "7265706c790100800130000000000000", std::nullopt},
        {"tag moved by one", "005245504c59010080013000000000", std::nullopt},
        {"15 bytes", "5245504c5901008001300000000000", std::nullopt},
        {"17 bytes, the first 16 valid", "5245504c59010080013000000000000000", std::nullopt},
        {"5 bytes: the tag alone", "5245504c59", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Optionals are compared, so a row fails both when a bad datagram is taken and when a good
        // one yields the wrong fields.
        EXPECT_EQ(dd::ParseReply(FromHex(c.hex)), c.expected) << c.why;
    }
}

TEST(DiscoveryDatagram, SearchFlagsChooseUnitTypeAndVersion) {
    // The version rows sit one step either side of this bound. 0x8000 and 0xFFFF would be negative
    // as signed 16-bit numbers and fall below it, which would turn both results round.
    constexpr std::uint16_t kBound = 0x0130;
    const struct {
        std::uint32_t flags;
        int unitType;
        std::uint16_t version;
        bool accepted;
    } cases[] = {
        // Unit type bits.
        {0x1, 0x80, 0x0130, true},
        {0x1, 0x81, 0x0130, false},
        {0x2, 0x80, 0x0130, false},
        {0x2, 0x81, 0x0130, true},
        {0x3, 0x80, 0x0130, true},
        {0x3, 0x81, 0x0130, true},
        {0x0, 0x80, 0x0130, false},
        {0x0, 0x81, 0x0130, false},
        // 0x4: at most the bound.
        {0x5, 0x80, 0x0130, true},
        {0x5, 0x80, 0x0131, false},
        {0x5, 0x80, 0x0000, true},
        {0x5, 0x80, 0xFFFF, false}, // compared unsigned
        // 0x8: at least the bound.
        {0x9, 0x80, 0x012F, false},
        {0x9, 0x80, 0x0130, true},
        {0x9, 0x80, 0x8000, true}, // compared unsigned
        // 0xC and 0x0: no filter.
        {0xD, 0x80, 0x012F, true},
        {0xD, 0x80, 0x0131, true},
        {0x1, 0x80, 0xFFFF, true},
        // The filter never admits an unwanted type.
        {0x6, 0x80, 0x0100, false},
        // Other bits have no effect.
        {0xF01, 0x80, 0x0130, true},
        {0xF00, 0x80, 0x0130, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dd::Accepts(c.flags, kBound, {c.unitType, c.version}), c.accepted)
            << std::hex << "flags 0x" << c.flags << ", type 0x" << c.unitType << ", version 0x"
            << c.version;
    }
}

} // namespace
