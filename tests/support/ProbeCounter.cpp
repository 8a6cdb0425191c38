/*
 * Counts probes by loading an nftables table with one counting rule and reading its packet count
 * back from nft's listing. The constructor loads the table, Count lists it and the destructor
 * deletes it, each through a separate nft process run by Nft. The table name is fixed, so two
 * counters in one namespace would share a table.
 */
#include "support/ProbeCounter.h"

#include "discovery/DiscoveryDatagram.h"
#include "support/Subprocess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zeltest {
namespace {

constexpr const char* kTable = "zel_probe_counter";

std::optional<std::vector<std::string>> Nft(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"nft"};
    command.insert(command.end(), args.begin(), args.end());
    Subprocess nft(command);
    const auto status = nft.Wait(std::chrono::seconds(10));
    // Wait gathers the output but doesn't cut it into lines; these calls do, and Lines() is filled
    // only by them.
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
    const std::string path = ::testing::TempDir() + "probe-counter.nft";
    std::ofstream rules(path);
    rules << "table ip " << kTable << " {\n"
          << "  chain output {\n"
          << "    type filter hook output priority 0; policy accept;\n"
          << "    ip daddr " << prefix << " ip daddr != " << broadcast << " udp dport "
          << DiscoveryDatagram::kUnitPort << " counter\n"
          << "  }\n}\n";
    // Closed before nft starts, so that the whole rule set is on disk when it reads the file.
    rules.close();
    m_active = Nft({"-f", path}).has_value();
}

ProbeCounter::~ProbeCounter() {
    if (m_active) {
        (void)Nft({"delete", "table", "ip", kTable});
    }
}

long ProbeCounter::Count() const {
    const auto lines = Nft({"list", "table", "ip", kTable});
    if (!lines) {
        return -1;
    }
    for (const std::string& line : *lines) {
        std::istringstream words(line);
        std::string word;
        // A listed rule ends like "counter packets 3 bytes 120", which gives 3. The word must be
        // followed by a number to count; otherwise the search goes on with the next line.
        while (words >> word) {
            long packets = -1;
            if (word == "packets" && words >> packets) {
                return packets;
            }
        }
    }
    return -1;
}

} // namespace zeltest
