// The finder's reading of a reply. The input is the search's flags (4 bytes) and version
// bound (2 bytes), the reply's source address and one interface's address and mask (4
// bytes each), then the datagram as received, of any length. Beyond not crashing, a reply
// the parser takes must be exactly what the format allows, the acceptance must follow the
// flags, and the source check must take exactly the interface's subnet.
#include "Require.h"
#include "discovery/DiscoveryDatagram.h"
#include "discovery/InterfaceSubnet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

namespace dd = DiscoveryDatagram;

std::uint32_t ReadBig(const std::uint8_t* p, std::size_t n) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 18;
    if (size < kHead) {
        return 0;
    }
    const std::uint32_t flags = ReadBig(data, 4);
    const auto bound = static_cast<std::uint16_t>(ReadBig(data + 4, 2));
    const std::uint32_t source = ReadBig(data + 6, 4);
    const InterfaceAddress interface { ReadBig(data + 10, 4), ReadBig(data + 14, 4) };
    const std::span<const std::uint8_t> datagram(data + kHead, size - kHead);

    const InterfaceAddress table[] = {interface};
    const bool inSubnet = ((source ^ interface.address) & interface.mask) == 0;
    Require(IsOnInterfaceSubnet(source, table) == inSubnet);
    Require(IsOnInterfaceSubnet(source, {}));

    const auto reply = dd::ParseReply(datagram);
    if (!reply) {
        return 0;
    }
    Require(datagram.size() == dd::kSize);
    Require(std::memcmp(datagram.data(), "REPLY", 5) == 0);
    Require(ReadBig(datagram.data() + 5, 2) <= dd::kRevision);
    Require(reply->unitType == datagram[7]);
    Require(reply->unitType == dd::kBaseUnit || reply->unitType == dd::kChildUnit);
    Require(reply->version == ReadBig(datagram.data() + 8, 2));

    const bool accepted = dd::Accepts(flags, bound, *reply);
    const std::uint32_t typeFlag =
        reply->unitType == dd::kBaseUnit ? dd::kAcceptBaseUnit : dd::kAcceptChildUnit;
    bool expected = (flags & typeFlag) != 0;
    if ((flags & dd::kVersionFilter) == dd::kVersionAtMost) {
        expected = expected && reply->version <= bound;
    } else if ((flags & dd::kVersionFilter) == dd::kVersionAtLeast) {
        expected = expected && reply->version >= bound;
    }
    Require(accepted == expected);
    // A probe for the same search is well-formed whatever the flags.
    const dd::Datagram probe = dd::BuildProbe(flags);
    Require(std::memcmp(probe.data(), "REPLY", 5) == 0 && probe[7] <= 2);
    return 0;
}
