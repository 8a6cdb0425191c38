/*
 * Counts outgoing datagrams by loading an nftables table with one counting rule in the output
 * hook, and reads the figure back by parsing nft's listing of that table. The constructors only
 * build the address match and leave the rest to Add, which also makes the table name that Count
 * and the destructor rely on.
 */
#include "support/ProbeCounter.h"

#include "discovery/DiscoveryDatagram.h"
#include "support/Subprocess.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zeltest {
namespace {

// Returns the output rather than a bool, since Count parses it. The empty optional tells a failure
// from a command that succeeded and printed nothing.
std::optional<std::vector<std::string>> Nft(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"nft"};
    command.insert(command.end(), args.begin(), args.end());
    Subprocess nft(command);
    const auto status = nft.Wait(std::chrono::seconds(10));
    while (nft.ReadLine(std::chrono::seconds(1))) {
    }
    if (!status || *status != 0) {
        for (const std::string& line : nft.Lines()) {
            std::fprintf(stderr, "nft: %s\n", line.c_str());
        }
        return std::nullopt;
    }
    return nft.Lines();
}

} // namespace

ProbeCounter::ProbeCounter(const std::string& prefix, const std::string& broadcast) {
    Add("ip daddr " + prefix + " ip daddr != " + broadcast);
}

ProbeCounter::ProbeCounter(const std::string& destinations) {
    Add("ip daddr " + destinations);
}

void ProbeCounter::Add(const std::string& match) {
    // A table of its own for each counter.
    m_table = "zel_probe_counter_" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const std::string path = ::testing::TempDir() + m_table + ".nft";
    std::ofstream rules(path);
    // The rule has a counter but no verdict and the policy accepts, so this chain counts the
    // probes without holding them back.
    rules << "table ip " << m_table << " {\n"
          << "  chain output {\n"
          << "    type filter hook output priority 0; policy accept;\n"
          << "    " << match << " udp dport " << DiscoveryDatagram::kUnitPort << " counter\n"
          << "  }\n}\n";
    rules.close();
    m_active = Nft({"-f", path}).has_value();
}

ProbeCounter::~ProbeCounter() {
    if (m_active) {
        (void)Nft({"delete", "table", "ip", m_table});
    }
}

long ProbeCounter::Count() const {
    const auto lines = Nft({"list", "table", "ip", m_table});
    if (!lines) {
        return -1;
    }
    for (const std::string& line : *lines) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            long packets = -1;
            // From "counter packets 3 bytes 120" this returns 3. If no number follows the word,
            // the failed read ends the search of that line and the next one is tried.
            if (word == "packets" && words >> packets) {
                return packets;
            }
        }
    }
    return -1;
}

} // namespace zeltest
