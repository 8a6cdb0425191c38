// How long the finder takes to find the unit on host A, beside a bare probe round trip
// to the same unit in the same run (the least any search can take). Run by
// bench/find-time.sh inside the private network.
//   zel-find-time-bench [RUNS]
#include "discovery/CLocalAddressTable.h"
#include "discovery/CUnitFinder.h"
#include "support/SimulatedUnit.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double median = 0;
    double max = 0;
};

Figures Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

} // namespace

int main(int argc, char** argv) {
    zeltest::RequirePrivateNetwork();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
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
        roundTrips.push_back(Ms(Clock::now() - start));
    }

    CLocalAddressTable table;
    std::int32_t count = 0;
    const InterfaceAddress* entries = nullptr;
    table.Read(count, entries);
    std::vector<double> searches;
    for (int i = 0; i < runs; ++i) {
        CUnitFinder finder;
        SearchResult result;
        const auto start = Clock::now();
        finder.Start(DiscoveryDatagram::kAcceptBaseUnit, 0, count, entries);
        do {
            std::this_thread::sleep_for(20us);
            finder.GetResult(result);
        } while (result.address == 0 && Clock::now() - start < 3s);
        const auto took = Clock::now() - start;
        finder.Stop();
        if (result.address != hostA) {
            std::fprintf(stderr, "search %d did not find the unit on host A\n", i);
            return 1;
        }
        searches.push_back(Ms(took));
    }
    const Figures trip = Summarise(roundTrips);
    const Figures search = Summarise(searches);
    std::printf("probe round trip:            median %.3f ms, max %.3f ms (%d runs)\n", trip.median,
                trip.max, runs);
    std::printf("search, Start to found unit: median %.3f ms, max %.3f ms (%d runs)\n",
                search.median, search.max, runs);
    std::printf("ratio of the medians:        %.1f\n", search.median / trip.median);
    return 0;
}
