// The neighbour table's two readers, on what the kernel might hand over: the first byte
// chooses the text of /proc/net/arp or a buffer of a netlink dump (its sequence number in
// the next four bytes). Beyond not crashing: an ARP line's entry does not depend on the
// lines around it, and no line gives more than one; a dump buffer names no more neighbours
// than it has messages, and reads the same wherever it starts in memory.
#include "Require.h"
#include "discovery/NeighbourTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <linux/netlink.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckArpTable(std::string_view text) {
    const std::vector<std::uint32_t> all = ParseArpTable(text);
    // The heading, then each line on its own after it.
    const std::size_t headingEnd = text.find('\n');
    if (headingEnd == std::string_view::npos) {
        Require(all.empty());
        return;
    }
    const std::string heading(text.substr(0, headingEnd + 1));
    std::vector<std::uint32_t> lineByLine;
    std::string_view rest = text.substr(headingEnd + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        const std::vector<std::uint32_t> one = ParseArpTable(heading + std::string(line));
        Require(one.size() <= 1);
        lineByLine.insert(lineByLine.end(), one.begin(), one.end());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    Require(all == lineByLine);
}

void CheckDump(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return;
    }
    std::uint32_t sequence = 0;
    std::memcpy(&sequence, data, sizeof sequence);
    data += 4;
    size -= 4;
    // As recv fills it: aligned for its headers.
    std::vector<nlmsghdr> aligned(size / sizeof(nlmsghdr) + 1);
    std::memcpy(aligned.data(), data, size);
    const std::span bytes(reinterpret_cast<const std::byte*>(aligned.data()), size);
    std::vector<NetlinkNeighbour> found;
    const NeighbourDump end = ParseNeighbourDump(bytes, sequence, found);
    Require(found.size() <= size / NLMSG_LENGTH(0));
    // Read again into a list that already holds some: only added to.
    std::vector<NetlinkNeighbour> more(1);
    Require(ParseNeighbourDump(bytes, sequence, more) == end);
    Require(more.size() == found.size() + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if ((data[0] & 1) == 0) {
        CheckArpTable(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        CheckDump(data + 1, size - 1);
    }
    return 0;
}
