// How long the finder takes to find the unit on host A when other live LANs without a unit
// are listed ahead of the unit's, each run of today's rounds (every interface probed in
// every round) paired in the same run with the order before them (one pass per interface in
// turn: a finder over each interface alone, one after the other) or with a bare probe round
// trip, the least any search can take; and how long a search that finds nothing lasts.
// Run by bench/round-order.sh inside the private network:
//   zel-round-order-bench lan [RUNS]    the test network: one empty LAN ahead of the unit's
//   zel-round-order-bench many [RUNS]   with scripts/netns-run --empty-lans 299: 300 of them
// and `zel-update send --yes` from its start to its end, beside the same search; where
// ZEL_UPDATE_BASELINE names an earlier build of it, that one's too, run by run (in the test
// network only: with 300 LANs ahead an earlier build takes half an hour).
#include "CountArgument.h"
#include "SearchTiming.h"
#include "discovery/CUnitFinder.h"
#include "support/SimulatedUnit.h"
#include "support/Subprocess.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <QTemporaryDir>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void Print(const char* what, std::vector<double> times) {
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %10.3f ms, min %10.3f ms, max %10.3f ms (%zu runs)\n", what,
                times[times.size() / 2], times.front(), times.back(), times.size());
}

// The order before the rounds: each interface's pass of its own, in the table's order,
// until one finds the unit.
std::optional<double> TimeOnePassEach(const std::vector<InterfaceAddress>& table,
                                      std::uint32_t unit) {
    const auto start = Clock::now();
    for (const InterfaceAddress& entry : table) {
        const std::vector<InterfaceAddress> one = {entry};
        if (zelbench::TimeSearch(one, unit, 30s)) {
            return zelbench::Ms(Clock::now() - start);
        }
    }
    return std::nullopt;
}

// A search that finds nothing, from Start until the finder ends by itself.
double TimeFailedSearch(const std::vector<InterfaceAddress>& table) {
    CUnitFinder finder;
    const auto start = Clock::now();
    finder.Start(DiscoveryDatagram::kAcceptBaseUnit, 0, static_cast<std::int32_t>(table.size()),
                 table.data());
    while (finder.IsRunning()) {
        std::this_thread::sleep_for(1ms);
    }
    return zelbench::Ms(Clock::now() - start);
}

// `program` send --yes, from its start to its end; nothing when it did not end with 0.
std::optional<double> TimeSend(const std::string& program, const std::string& runtime) {
    const auto start = Clock::now();
    zeltest::Subprocess send({program, "send", "--yes", "--allow-reinstall"},
                             {.env = {"XDG_RUNTIME_DIR=" + runtime, "LANGUAGE=en"},
                              .output = zeltest::Subprocess::Output::Apart});
    const auto status = send.Wait(120s);
    const auto took = Clock::now() - start;
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::fprintf(stderr, "zel-update send ended otherwise:\n");
        for (const std::string& line : send.Lines()) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        return std::nullopt;
    }
    return zelbench::Ms(took);
}

std::vector<double> RoundTrips(int runs) {
    std::vector<double> times;
    const zeltest::UdpPeer peer(0, 0);
    const auto probe = DiscoveryDatagram::BuildProbe(DiscoveryDatagram::kAcceptBaseUnit);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!peer.SendTo(probe, zeltest::SimulatedUnit::Address(), DiscoveryDatagram::kUnitPort) ||
            !peer.Receive(1s)) {
            return {};
        }
        times.push_back(zelbench::Ms(Clock::now() - start));
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    zeltest::RequirePrivateNetwork();
    const bool many = argc > 1 && std::strcmp(argv[1], "many") == 0;
    const int runs = argc > 2 ? zelbench::CountArgument(argv[2]).value_or(0) : 21;
    if (argc < 2 || (!many && std::strcmp(argv[1], "lan") != 0) || runs < 1) {
        std::fprintf(stderr, "usage: zel-round-order-bench lan|many [RUNS]\n");
        return 2;
    }
    const std::vector<InterfaceAddress> table = zelbench::LocalTable();
    const std::uint32_t lan = 0x0A4D0001;
    if (table.size() < 2 || table.back().address != lan) {
        std::fprintf(stderr, "the unit's LAN is not listed last of several interfaces\n");
        return 1;
    }
    std::vector<double> rounds;
    std::vector<double> before;
    std::vector<double> sends;
    std::vector<double> baselineSends;
    std::vector<double> trips;
    const std::string program = zeltest::UpdateCommand({}).front();
    const char* baseline = many ? nullptr : std::getenv("ZEL_UPDATE_BASELINE");
    {
        zeltest::SimulatedUnit unit;
        if (!unit.Ready()) {
            return 1;
        }
        const std::uint32_t hostA = zeltest::SimulatedUnit::Address();
        const QTemporaryDir runtime;
        // Each old-order run waits out a pass per interface ahead of the LAN: a few of them,
        // each between two of the rounds' runs; with 300 LANs ahead one would take half an
        // hour, and a bare round trip stands beside the rounds instead.
        const int oldRuns = many ? 0 : std::min(runs, 5);
        for (int i = 0; i < runs; ++i) {
            // The unit's log read away, so that it never waits for a full pipe.
            unit.Events("", 20ms);
            const auto took = zelbench::TimeSearch(table, hostA, 5s);
            if (!took) {
                std::fprintf(stderr, "search %d did not find the unit on host A\n", i);
                return 1;
            }
            rounds.push_back(*took);
            if (i < oldRuns) {
                const auto old = TimeOnePassEach(table, hostA);
                if (!old) {
                    std::fprintf(stderr, "the passes one after the other found no unit\n");
                    return 1;
                }
                before.push_back(*old);
            }
            if (many) {
                const std::vector<double> trip = RoundTrips(1);
                if (trip.empty()) {
                    std::fprintf(stderr, "the unit did not answer a probe\n");
                    return 1;
                }
                trips.push_back(trip.front());
            }
            if (i < 5) {
                const auto send = TimeSend(program, runtime.path().toStdString());
                if (!send) {
                    return 1;
                }
                sends.push_back(*send);
            }
            if (i < 5 && baseline != nullptr) {
                const auto send = TimeSend(baseline, runtime.path().toStdString());
                if (!send) {
                    return 1;
                }
                baselineSends.push_back(*send);
            }
        }
    }
    // With the unit gone: the whole search time.
    std::vector<double> failed;
    if (!many) {
        failed = {TimeFailedSearch(table), TimeFailedSearch(table)};
    }

    std::printf("interfaces searched: %zu, the unit's LAN last\n", table.size());
    Print("every interface in every round, Start to unit:", rounds);
    Print("one pass per interface in turn, Start to unit:", before);
    Print("bare probe round trip to the unit:", trips);
    Print("zel-update send --yes, start to end:", sends);
    Print("the baseline's zel-update send --yes:", baselineSends);
    if (!failed.empty()) {
        Print("no unit: every round's search, Start to its end:", failed);
        std::printf("%-52s %10.3f ms\n",
                    "the search dialog's time limit:", 7000.0 * static_cast<double>(table.size()));
    }
    return 0;
}
