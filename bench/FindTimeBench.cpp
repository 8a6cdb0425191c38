// How long the finder takes to find the unit on host A, beside a bare probe round trip
// to the same unit in the same run (the least any search can take); then the same search
// behind a stateful host firewall, where the unit is found by the probe to its own
// address that follows the broadcast; then, with the test network's decoy interfaces (a
// bridge without carrier and a /32 ahead of the LANs), the search over every interface as
// the table used to hold them (which, since every round probes every interface, costs no
// more). Run by bench/find-time.sh inside the private network.
//   zel-find-time-bench [RUNS]
#include "CountArgument.h"
#include "SearchTiming.h"
#include "discovery/CLocalAddressTable.h"
#include "discovery/CUnitFinder.h"
#include "discovery/SystemAddressList.h"
#include "support/HostFirewall.h"
#include "support/IpCommand.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Figures {
    double median = 0;
    double max = 0;
};

Figures Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// Both sides forget each other's hardware address, as hosts that have not met.
bool ForgetNeighbours() {
    std::vector<std::string> onA = zeltest::OnHost(zeltest::UnitHost::A);
    onA.insert(onA.end(), {"ip", "neigh", "flush", "dev", "eth0"});
    zeltest::Subprocess flush(onA);
    const auto status = flush.Wait(5s);
    return zeltest::Ip({"neigh", "flush", "dev", "ztbr0"}) && status && *status == 0;
}

void Print(const char* what, const std::vector<double>& times) {
    const Figures f = Summarise(times);
    std::printf("%-46s median %9.3f ms, max %9.3f ms (%zu runs)\n", what, f.median, f.max,
                times.size());
}

} // namespace

int main(int argc, char** argv) {
    zeltest::RequirePrivateNetwork();
    const int runs = argc > 1 ? zelbench::CountArgument(argv[1]).value_or(0) : 40;
    if (runs < 1) {
        std::fprintf(stderr, "usage: zel-find-time-bench [RUNS]\n");
        return 2;
    }
    zeltest::SimulatedUnit unit;
    if (!unit.Ready()) {
        return 1;
    }
    const std::uint32_t hostA = zeltest::SimulatedUnit::Address();

    std::vector<double> roundTrips;
    const zeltest::UdpPeer peer(0, 0);
    const auto probe = DiscoveryDatagram::BuildProbe(DiscoveryDatagram::kAcceptBaseUnit);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!peer.SendTo(probe, hostA, DiscoveryDatagram::kUnitPort) || !peer.Receive(1s)) {
            std::fprintf(stderr, "the unit did not answer a probe\n");
            return 1;
        }
        roundTrips.push_back(zelbench::Ms(Clock::now() - start));
    }

    const std::vector<InterfaceAddress> table = zelbench::LocalTable();
    std::vector<double> searches;
    for (int i = 0; i < runs; ++i) {
        const auto took = zelbench::TimeSearch(table, hostA, 3s);
        if (!took) {
            std::fprintf(stderr, "search %d did not find the unit on host A\n", i);
            return 1;
        }
        searches.push_back(*took);
    }

    // Behind the firewall, in turn: hosts that have not met (no neighbour entry, no
    // connection tracked), a unit the kernel already lists, and a search soon after the
    // last, whose probe to the unit's address the firewall still tracks (its answer to the
    // broadcast then passes too).
    std::vector<double> behindFirewall[3];
    {
        const zeltest::HostFirewall firewall;
        if (!firewall.Active()) {
            std::fprintf(stderr, "nft could not set up the firewall\n");
            return 1;
        }
        for (int i = 0; i < 3 * runs; ++i) {
            const int kind = i % 3;
            if ((kind == 0 && !ForgetNeighbours()) ||
                (kind != 2 && !zeltest::HostFirewall::ForgetConnections())) {
                std::fprintf(stderr, "the neighbours or connections could not be forgotten\n");
                return 1;
            }
            const auto took = zelbench::TimeSearch(table, hostA, 5s);
            if (!took) {
                std::fprintf(stderr, "search %d behind the firewall did not find the unit\n", i);
                return 1;
            }
            behindFirewall[kind].push_back(*took);
        }
    }

    // The table as it was before interfaces that cannot reach a unit were left out.
    std::vector<InterfaceAddress> everyInterface;
    for (const SystemAddressRow& row : ReadSystemAddressRowsOrEmpty()) {
        if (row.entry.address != CLocalAddressTable::kLoopback) {
            everyInterface.push_back(row.entry);
        }
    }
    std::vector<double> before;
    const int slowRuns = std::min(runs, 3);
    for (int i = 0; i < slowRuns; ++i) {
        const auto took = zelbench::TimeSearch(everyInterface, hostA, 30s);
        if (!took) {
            std::fprintf(stderr, "the search over every interface did not find the unit\n");
            return 1;
        }
        before.push_back(*took);
    }

    std::printf("interfaces searched: %zu now, %zu with every interface\n", table.size(),
                everyInterface.size());
    Print("probe round trip:", roundTrips);
    Print("search, Start to found unit:", searches);
    std::printf("ratio of the medians:        %.1f\n",
                Summarise(searches).median / Summarise(roundTrips).median);
    Print("behind a firewall, hosts that have not met:", behindFirewall[0]);
    Print("behind a firewall, unit listed as neighbour:", behindFirewall[1]);
    Print("behind a firewall, connection still tracked:", behindFirewall[2]);
    Print("every interface searched, as before:", before);
    return 0;
}
