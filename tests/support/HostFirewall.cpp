#include "support/HostFirewall.h"

#include "discovery/DiscoveryDatagram.h"
#include "support/Subprocess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zeltest {
namespace {

bool Nft(std::vector<std::string> args) {
    args.insert(args.begin(), "nft");
    Subprocess nft(args);
    const auto status = nft.Wait(std::chrono::seconds(10));
    for (const std::string& line : nft.Lines()) {
        std::fprintf(stderr, "nft: %s\n", line.c_str());
    }
    return status && *status == 0;
}

} // namespace

HostFirewall::HostFirewall(bool openFindersPort) {
    const std::string path = ::testing::TempDir() + "host-firewall.nft";
    std::ofstream rules(path);
    rules << "table inet zel_host_firewall {\n"
             "  chain input {\n"
             "    type filter hook input priority 0; policy drop;\n"
             "    ct state established,related accept\n"
             "    iif lo accept\n";
    if (openFindersPort) {
        rules << "    udp dport " << DiscoveryDatagram::kFinderPort << " accept\n";
    }
    rules << "  }\n}\n";
    rules.close();
    m_active = Nft({"-f", path});
}

HostFirewall::~HostFirewall() {
    if (m_active) {
        Nft({"delete", "table", "inet", "zel_host_firewall"});
    }
}

} // namespace zeltest
