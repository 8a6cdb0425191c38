/*
 * Loads an nftables table that drops inbound traffic by default, then empties the kernel's
 * connection tracking over a raw netlink socket, so that the established,related rule starts with
 * nothing to match. The constructor does both in that order, and the flush is not tried when the
 * rules fail to load.
 */
#include "support/HostFirewall.h"

#include "discovery/DiscoveryDatagram.h"
#include "support/NftCommand.h"

#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_conntrack.h>
#include <linux/netlink.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltest {

bool HostFirewall::ForgetConnections() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_NETFILTER);
    if (fd < 0) {
        return false;
    }
    struct {
        nlmsghdr header;
        nfgenmsg body;
    } request{};
    // The 16-byte header and the 4-byte body leave no padding between them, so sizeof gives the
    // exact message length, 20.
    request.header.nlmsg_len = sizeof request;
    // The subsystem goes in the high byte of the type and the message in the low byte.
    request.header.nlmsg_type = (NFNL_SUBSYS_CTNETLINK << 8) | IPCTNL_MSG_CT_DELETE;
    // NLM_F_ACK makes the kernel answer a success as well; without it the recv below would wait
    // for a reply that does not come.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    request.header.nlmsg_seq = 1;
    request.body.nfgen_family = AF_INET;
    request.body.version = NFNETLINK_V0;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool ok = ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                       sizeof kernel) == static_cast<ssize_t>(sizeof request);
    if (ok) {
        alignas(nlmsghdr) char answer[512];
        const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        // An acknowledgement is an NLMSG_ERROR message whose error is 0. The length is tested
        // first (16 + 20 = 36 bytes at least), so a failed recv, -1, or a short answer is refused
        // before its fields are read.
        ok = n >= static_cast<ssize_t>(NLMSG_LENGTH(sizeof(nlmsgerr))) &&
             header->nlmsg_type == NLMSG_ERROR &&
             static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error == 0;
    }
    ::close(fd);
    return ok;
}

HostFirewall::HostFirewall(bool openFindersPort) {
    std::string rules = "table inet zel_host_firewall {\n"
                        "  chain input {\n"
                        "    type filter hook input priority 0; policy drop;\n"
                        "    ct state established,related accept\n"
                        "    iif lo accept\n";
    if (openFindersPort) {
        rules += "    udp dport " + std::to_string(DiscoveryDatagram::kFinderPort) + " accept\n";
    }
    rules += "  }\n}\n";
    m_active = NftRules(rules, "host-firewall") && ForgetConnections();
}

HostFirewall::~HostFirewall() {
    if (m_active) {
        Nft({"delete", "table", "inet", "zel_host_firewall"});
    }
}

} // namespace zeltest
