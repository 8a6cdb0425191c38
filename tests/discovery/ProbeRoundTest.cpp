/*
 * Checks, with fixed interface tables and no network traffic, which addresses ProbeRound picks to
 * probe: the broadcasts follow from the table alone, while the neighbours depend also on what
 * earlier calls in the same pass returned.
 */
#include "discovery/ProbeRound.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using Addresses = std::vector<std::uint32_t>;

TEST(ProbeRound, EveryInterfacesBroadcastAddressOnceInTheTablesOrder) {
    const struct {
        const char* why;
        std::vector<InterfaceAddress> table;
        // Address with every host bit set: 0xAC100005 under 0xFFF00000 gives 0xAC1FFFFF; a /32 has
        // no host bits, so it stays itself.
        Addresses broadcasts;
    } cases[] = {
        {"no interfaces: the limited broadcast", {}, {0xFFFFFFFF}},
        {"in the table's order",
         {{0xC0A83801, 0xFFFFFF00}, {0x0A4D0001, 0xFFFFFF00}, {0xAC100005, 0xFFF00000}},
         {0xC0A838FF, 0x0A4D00FF, 0xAC1FFFFF}},
        {"two addresses of one subnet: one probe reaches both",
         {{0x0A4D0001, 0xFFFFFF00}, {0x0A4D0009, 0xFFFFFF00}},
         {0x0A4D00FF}},
        {"an address named: the address itself", {{0x0A4D0002, 0xFFFFFFFF}}, {0x0A4D0002}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProbeRound(c.table).Broadcasts(), c.broadcasts) << c.why;
    }
}

// The neighbours of every subnet in one list, each subnet's own as PassNeighbours takes
// them, until the next pass lets each be probed once more.
TEST(ProbeRound, EachSubnetsNeighboursOncePerPass) {
    const std::vector<InterfaceAddress> table = {
        {0xC0A83801, 0xFFFFFF00}, // 192.168.56.1/24
        {0x0A4D0001, 0xFFFFFF00}, // 10.77.0.1/24
        {0x0A4D0009, 0xFFFFFF00}, // the same subnet again: not probed twice
        {0x0A080006, 0xFFFFFFFF}, // a /32: no neighbours
    };
    ProbeRound round(table);
    EXPECT_TRUE(round.WantsNeighbours());
    // Left out below: 0x0A080001, which only the /32 is near, 0x0A4D0001, the computer's own, and
    // 0x0B000001, in no subnet. The result follows the table's order, so 0xC0A83807 comes first.
    const Addresses listed = {0x0A4D0002, 0xC0A83807, 0x0A080001, 0x0A4D0001, 0x0B000001};
    EXPECT_EQ(round.NextNeighbours(listed), (Addresses{0xC0A83807, 0x0A4D0002}));
    EXPECT_EQ(round.NextNeighbours(listed), Addresses{});
    // 0x0A4D0002 was returned earlier in this pass, so only the newcomer is left.
    EXPECT_EQ(round.NextNeighbours(Addresses{0x0A4D0003, 0x0A4D0002}), Addresses{0x0A4D0003});
    round.NewPass();
    EXPECT_EQ(round.NextNeighbours(listed), (Addresses{0xC0A83807, 0x0A4D0002}));

    const std::vector<InterfaceAddress> alone = {{0x0A080006, 0xFFFFFFFF}};
    EXPECT_FALSE(ProbeRound(alone).WantsNeighbours());
    EXPECT_FALSE(ProbeRound({}).WantsNeighbours());
}

} // namespace
