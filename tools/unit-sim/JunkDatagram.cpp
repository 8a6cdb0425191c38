/*
 * Builds one junk datagram, its length picked from a table by index modulo six: index 3 gives 16
 * bytes, index 9 again.
 */
#include "JunkDatagram.h"

#include <algorithm>
#include <array>
#include <string_view>

std::vector<std::uint8_t> JunkDatagram(int index) {
    static constexpr std::array<std::size_t, 6> kLengths{0, 1, 5, 16, 17, 64};
    static constexpr std::string_view kTag = "REPLY";
    std::vector<std::uint8_t> junk(kLengths[static_cast<std::size_t>(index) % kLengths.size()],
                                   0xEE);
    std::copy_n(kTag.begin(), std::min(kTag.size(), junk.size()), junk.begin());
    // ProbeResponder::Reply has revision and unit type here.
    if (junk.size() > 7) {
        junk[5] = 0x01;
        junk[6] = 0x00;
        junk[7] = 0x7F;
    }
    return junk;
}
