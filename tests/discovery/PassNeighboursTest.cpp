/*
 * Feeds PassNeighbours made-up lists of IPv4 addresses and compares what each call to Next
 * returns. One object stands for one pass and remembers between calls what it has already handed
 * out, so the tests call Next repeatedly on the same object and build a new one for a fresh start.
 * Addresses are plain numbers with the first octet in the top byte.
 */
#include "discovery/PassNeighbours.h"

#include <algorithm>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Addresses = std::vector<std::uint32_t>;

constexpr InterfaceAddress kLan{0xC0A80114, 0xFFFFFF00}; // 192.168.1.20/24

// One pass: what the kernel lists at each look, and what each look adds to the probes.
TEST(PassNeighbours, OnlyTheSubnetsOtherHostsEachOnce) {
    const struct {
        const char* why;
        InterfaceAddress subnet;
        std::vector<Addresses> looks;
        std::vector<Addresses> probed;
    } cases[] = {
        {"hosts of the subnet, in the kernel's order",
         kLan,
         {{0xC0A80102, 0xC0A80101, 0xC0A801FE}},
         {{0xC0A80102, 0xC0A80101, 0xC0A801FE}}},
        {"never our own, the network or the broadcast address",
         kLan,
         {{0xC0A80114, 0xC0A80100, 0xC0A801FF, 0xC0A80107}},
         {{0xC0A80107}}},
        {"never off the subnet",
         kLan,
         {{0xC0A80201, 0x0A000001, 0xC0A70101, 0x7F000001, 0xE0000001, 0xC0A80133}},
         {{0xC0A80133}}},
        {"each once, however often listed or looked at",
         kLan,
         {{0xC0A80102, 0xC0A80102}, {0xC0A80102, 0xC0A80103}, {0xC0A80103, 0xC0A80102}},
         {{0xC0A80102}, {0xC0A80103}, {}}},
        {"a /30 has two hosts",
         {0x0A000001, 0xFFFFFFFC},
         {{0x0A000002, 0x0A000003}},
         {{0x0A000002}}},
        {"a /31 has no hosts of its own", {0x0A000000, 0xFFFFFFFE}, {{0x0A000001}}, {{}}},
        {"a /32, as an address the user named", {0x0A000001, 0xFFFFFFFF}, {{0x0A000001}}, {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        PassNeighbours pass(&c.subnet);
        // Ends the test before probed[i] could be read past its end.
        ASSERT_EQ(c.looks.size(), c.probed.size());
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            EXPECT_EQ(pass.Next(c.looks[i]), c.probed[i]) << "look " << i;
        }
    }
}

TEST(PassNeighbours, APassWithoutAnInterfaceProbesNone) {
    PassNeighbours pass(nullptr);
    EXPECT_FALSE(pass.Wanted());
    EXPECT_TRUE(pass.Next(Addresses{0x0A000001, 0xC0A80102}).empty());
}

// 500 hosts of a /16: the first 64 of the first look, then nothing more in this pass.
TEST(PassNeighbours, AtMostSixtyFourPerPass) {
    const InterfaceAddress subnet{0x0A4E0001, 0xFFFF0000};
    Addresses many;
    for (std::uint32_t i = 0; i < 500; ++i) {
        many.push_back(0x0A4E0100 + i);
    }
    PassNeighbours pass(&subnet);
    const Addresses first = pass.Next(many);
    EXPECT_EQ(first, Addresses(many.begin(), many.begin() + 64));
    EXPECT_TRUE(pass.Next(many).empty());
    EXPECT_TRUE(pass.Next(Addresses{0x0A4E7777}).empty()) << "a newcomer after the limit";

    // Spread over several looks, the limit holds for the pass as a whole.
    PassNeighbours spread(&subnet);
    std::size_t total = 0;
    // Ten looks of 50 new hosts each: the first gives 50, the second the remaining 14, the other
    // eight none.
    for (std::size_t i = 0; i < many.size(); i += 50) {
        total += spread
                     .Next(std::span<const std::uint32_t>(many).subspan(
                         i, std::min<std::size_t>(50, many.size() - i)))
                     .size();
    }
    EXPECT_EQ(total, 64U);
}

} // namespace
