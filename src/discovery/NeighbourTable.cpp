/*
 * Lists the IPv4 neighbours that have a link-layer address, asking the kernel over a netlink
 * socket and turning to the text of /proc/net/arp when that fails. A netlink answer may span
 * several buffers: each is walked message by message, usable entries gather in one vector, and the
 * closing message leads to the sort by age and the reduction to addresses. A dump that names
 * nobody is still an answer, so it does not lead to the text table. Both ways give host byte
 * order, but the text has no ages and keeps its own order.
 */
#include "discovery/NeighbourTable.h"

#include "platform/UniqueFd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <utility>

namespace {

// States with a usable link-layer address.
constexpr std::uint16_t kResolved =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;
constexpr std::uint32_t kDumpSequence = 1;

// One RTM_NEWNEIGH message; false when it names no resolved IPv4 neighbour.
bool ParseNeighbour(const nlmsghdr* message, NetlinkNeighbour& neighbour) {
    // Checked before the body is read: a message shorter than its header plus an ndmsg has no
    // family or state to look at.
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg))) {
        return false;
    }
    const auto* body = static_cast<const ndmsg*>(NLMSG_DATA(message));
    // The state is a set of bits and one bit of kResolved is enough. NUD_INCOMPLETE, NUD_FAILED
    // and NUD_NOARP are not among them.
    if (body->ndm_family != AF_INET || (body->ndm_state & kResolved) == 0) {
        return false;
    }
    bool hasAddress = false;
    // Signed on purpose: RTA_NEXT subtracts the padded size of an attribute, which can take the
    // rest below zero, and RTA_OK must then see a negative number and end the loop.
    auto length = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
    for (const auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(body) +
                                                         NLMSG_ALIGN(sizeof(ndmsg)));
         RTA_OK(a, length); a = RTA_NEXT(a, length)) {
        const std::size_t size = RTA_PAYLOAD(a);
        if (a->rta_type == NDA_DST && size == sizeof(in_addr)) {
            in_addr address{};
            std::memcpy(&address, RTA_DATA(a), sizeof address);
            neighbour.address = ntohl(address.s_addr);
            hasAddress = true;
        } else if (a->rta_type == NDA_CACHEINFO && size >= sizeof(nda_cacheinfo)) {
            // A longer payload is accepted, as a kernel may append fields; only the part known
            // here is copied.
            nda_cacheinfo info{};
            std::memcpy(&info, RTA_DATA(a), sizeof info);
            neighbour.updatedAgo = info.ndm_updated;
        }
    }
    // The cache information is optional. Without it updatedAgo stays 0 and the entry sorts among
    // the newest.
    return hasAddress;
}

} // namespace

std::optional<std::vector<std::uint32_t>> ReadNeighboursByNetlink() {
    const platform::UniqueFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket.Valid()) {
        return std::nullopt;
    }
    // The kernel answers a dump at once; this only keeps a wedged socket from holding
    // up the finder's worker.
    const timeval limit{0, 200000};
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    struct {
        nlmsghdr header;
        ndmsg body;
    } request{};
    // The netlink header takes 16 bytes, already a multiple of the alignment, so the body follows
    // where NLMSG_DATA expects it and the plain size of the struct is the message length.
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = kDumpSequence;
    request.body.ndm_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket.Get(), &request, sizeof request, 0,
                 reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof request)) {
        return std::nullopt;
    }

    // Kept outside the loop, since the order by age can only be settled once all buffers are in.
    std::vector<NetlinkNeighbour> neighbours;
    alignas(nlmsghdr) std::array<std::byte, 32768> buffer{};
    for (;;) {
        const ssize_t received = ::recv(socket.Get(), buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // A receive timeout ends here too, and what earlier buffers gave is dropped: the caller
        // gets a whole list or none.
        if (received <= 0) {
            return std::nullopt;
        }
        switch (ParseNeighbourDump(std::span(buffer.data(), static_cast<std::size_t>(received)),
                                   kDumpSequence, neighbours)) {
        case NeighbourDump::More:
            // This continues the for loop and receives the next buffer, while the break under Done
            // leaves only the switch and goes on to the sort.
            continue;
        case NeighbourDump::Failed:
            return std::nullopt;
        case NeighbourDump::Done:
            break;
        }
        // A unit that has just asked for our address comes first.
        std::stable_sort(neighbours.begin(), neighbours.end(),
                         [](const NetlinkNeighbour& a, const NetlinkNeighbour& b) {
                             // Smaller means changed more recently: ages 300, 20, 20 become 20,
                             // 20, 300, the two equal ones in the kernel's order.
                             return a.updatedAgo < b.updatedAgo;
                         });
        std::vector<std::uint32_t> addresses;
        addresses.reserve(neighbours.size());
        for (const NetlinkNeighbour& n : neighbours) {
            addresses.push_back(n.address);
        }
        return addresses;
    }
}

NeighbourDump ParseNeighbourDump(std::span<const std::byte> bytes, std::uint32_t sequence,
                                 std::vector<NetlinkNeighbour>& found) {
    // The netlink macros count down in an int, so the size is capped to what one can hold.
    auto left = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    for (const auto* m = reinterpret_cast<const nlmsghdr*>(bytes.data()); NLMSG_OK(m, left);
         m = NLMSG_NEXT(m, left)) {
        // An answer to some other request is passed over; the loop's step still moves on to the
        // next message.
        if (m->nlmsg_seq != sequence) {
            continue;
        }
        if (m->nlmsg_type == NLMSG_DONE) {
            return NeighbourDump::Done;
        }
        // Entries found before the error stay in `found`, so a caller that gets Failed has to
        // discard them itself.
        if (m->nlmsg_type == NLMSG_ERROR) {
            return NeighbourDump::Failed;
        }
        NetlinkNeighbour neighbour;
        if (m->nlmsg_type == RTM_NEWNEIGH && ParseNeighbour(m, neighbour)) {
            found.push_back(neighbour);
        }
    }
    return NeighbourDump::More;
}

std::vector<std::uint32_t> ParseArpTable(std::string_view text) {
    std::vector<std::uint32_t> addresses;
    std::istringstream lines{std::string(text)};
    std::string line;
    std::getline(lines, line); // the column heads
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string ip;
        std::string type;
        std::string flags;
        in_addr address{};
        if (!(fields >> ip >> type >> flags) || ::inet_pton(AF_INET, ip.c_str(), &address) != 1) {
            continue;
        }
        // ATF_COM: the entry has its link-layer address.
        const unsigned long value = std::strtoul(flags.c_str(), nullptr, 16);
        // Base 16 accepts the 0x prefix: "0x2" and "0x6" contain ATF_COM (2) and pass, "0x0" does
        // not. Flags that are no number read as 0 and are left out.
        if ((value & ATF_COM) != 0) {
            addresses.push_back(ntohl(address.s_addr));
        }
    }
    return addresses;
}

std::vector<std::uint32_t> ReadNeighbourTable() {
    if (auto neighbours = ReadNeighboursByNetlink()) {
        // The optional is a named object, so its vector would be copied without the move.
        return std::move(*neighbours);
    }
    std::ifstream file("/proc/net/arp");
    // A file that cannot be opened reads as empty text, which gives an empty list.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseArpTable(text);
}
