// The reading of /proc/net/udp (and udp6), where the holder of the finder's port is looked
// for: the port looked for in the first two bytes, then the table's text. Beyond not
// crashing: each line's socket does not depend on the lines around it, a line gives at most
// one, and every socket found has an inode.
#include "Require.h"
#include "discovery/PortHolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto port = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::vector<PortSocket> all = ParseSocketTable(text, port);
    for (const PortSocket& s : all) {
        Require(s.inode != 0);
    }
    const std::size_t headingEnd = text.find('\n');
    if (headingEnd == std::string_view::npos) {
        Require(all.empty());
        return 0;
    }
    const std::string heading(text.substr(0, headingEnd + 1));
    std::vector<PortSocket> lineByLine;
    std::string_view rest = text.substr(headingEnd + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::vector<PortSocket> one =
            ParseSocketTable(heading + std::string(rest.substr(0, end)), port);
        Require(one.size() <= 1);
        lineByLine.insert(lineByLine.end(), one.begin(), one.end());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    Require(all == lineByLine);
    return 0;
}
