// How an address is written, wherever a person or a URL reads it: the window's address
// field, zel-update's lines, the history and the HTTP client's URL.
#include "platform/AddressText.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressText, AddressesAreWrittenMostSignificantByteFirst) {
    EXPECT_EQ(platform::AddressText(0x0A000001U), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(platform::AddressText(0xC0A80001U), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(platform::AddressText(0xFFFFFFFFU), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(platform::AddressText(0U), QStringLiteral("0.0.0.0"));
}

} // namespace
