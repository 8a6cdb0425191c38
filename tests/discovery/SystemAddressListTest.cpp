#include "discovery/SystemAddressList.h"

#include "discovery/CLocalAddressTable.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<InterfaceAddress>;

// The private test network: loopback and the program side's bridge, 10.77.0.1/24.
TEST(SystemAddressList, ListsTheTestLanAndTheTableLeavesOutLoopback) {
    const auto system = ReadSystemAddressList();
    ASSERT_TRUE(system.has_value());
    const InterfaceAddress lan{0x0A4D0001, 0xFFFFFF00};
    const InterfaceAddress loopback{0x7F000001, 0xFF000000};
    EXPECT_NE(std::find(system->begin(), system->end(), lan), system->end());
    EXPECT_NE(std::find(system->begin(), system->end(), loopback), system->end());

    CLocalAddressTable table;
    std::int32_t count = -1;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    ASSERT_NE(entries, nullptr);

    Rows expected;
    std::copy_if(system->begin(), system->end(), std::back_inserter(expected),
                 [](const InterfaceAddress& a) { return a.address != 0x7F000001; });
    EXPECT_EQ(Rows(entries, entries + count), expected);
}

} // namespace
