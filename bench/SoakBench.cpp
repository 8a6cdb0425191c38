// Back-to-back transfers in one process, every tenth against a unit scripted to fail, and
// what the process holds before and after. Run by bench/soak inside the private network,
// which starts the plain unit on host A with its log in UNIT_LOG; the failing units on
// host B are started here, one per faulty transfer.
//   zel-soak-bench TRANSFERS UNIT_LOG
// Exit status 0 only when every transfer ended as expected, resident memory grew by less
// than 1 MiB, and the open descriptors and threads are back to where they were.
#include "CountArgument.h"
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "support/Fixtures.h"
#include "support/SimulatedUnit.h"
#include "support/WorkerCounter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include <curl/curl.h>

namespace {

using namespace std::chrono_literals;
using zeltest::SimulatedUnit;
using zeltest::UnitHost;

constexpr long kMaxGrowthKiB = 1024;

// The faults, in turn: how the unit answers one block, and how the transfer must end.
struct Fault {
    const char* action;
    bool succeeds; // the client's own retry saves it
    unsigned status;
};
constexpr Fault kFaults[] = {
    {"hang=1", true, 200},
    {"close", false, 0},
    {"status=500", false, 500},
    {"garbage", false, 0},
};

// The client's times scaled down, so that a hang costs half a second, not twelve.
http::HttpTiming Timing() {
    http::HttpTiming timing;
    timing.watchdog = 500ms;
    timing.pause = 50ms;
    return timing;
}

struct Usage {
    long rssKiB = 0;
    long fds = 0;
    long threads = 0;
};

long StatusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name) {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

Usage Measure() {
    Usage u;
    u.rssKiB = StatusField("VmRSS:");
    u.threads = StatusField("Threads:");
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++u.fds;
    }
    --u.fds; // the listing's own
    return u;
}

// Waits until no request worker is counted and the thread count has settled at `threads`
// (or stopped falling), at most 5 s.
void Settle(const zeltest::WorkerCounter& workers, long threads) {
    workers.WaitIdle(5s, [threads] { return StatusField("Threads:") <= threads; });
}

// How many payloads the unit with log `path` stored, and how many of them were `sha`.
std::pair<int, int> StoredPayloads(const std::string& path, const std::string& sha) {
    std::ifstream log(path);
    int payloads = 0;
    int intact = 0;
    for (std::string line; std::getline(log, line);) {
        const zeltest::SimEvent e = zeltest::SimEvent::Parse(line);
        if (e.name == "http-payload") {
            ++payloads;
            intact += e["sha256"] == sha ? 1 : 0;
        }
    }
    return {payloads, intact};
}

// One transfer by the document with a fresh client; what the box said.
struct Ending {
    bool success = false;
    QString text;
    std::uint32_t sentBytes = 0;
};

Ending Transfer(CZELUpdaterDoc& doc, std::uint32_t address) {
    Ending ending;
    const platform::MessageBoxPresenter previous =
        platform::SetMessageBoxPresenter([&ending](const platform::MessageBoxCall& call) {
            ending.text = call.text;
            ending.success = call.style == platform::MB_OK;
            return int{platform::IDOK};
        });
    CHttp http(Timing());
    doc.SendImage(address, http);
    platform::SetMessageBoxPresenter(previous);
    ending.sentBytes = doc.GetSentBytes();
    return ending;
}

} // namespace

int main(int argc, char** argv) {
    zeltest::RequirePrivateNetwork();
    const QCoreApplication app(argc, argv);
    const int transfers = argc == 3 ? zelbench::CountArgument(argv[1]).value_or(0) : 0;
    if (transfers < 10 || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "usage: zel-soak-bench TRANSFERS(>= 10) UNIT_LOG\n");
        return 2;
    }
    const std::string unitLog = argv[2];
    // No box is ever shown: each transfer's box is recorded, and this one reports any
    // other.
    platform::SetMessageBoxPresenter([](const platform::MessageBoxCall& call) {
        std::fprintf(stderr, "unexpected box: %s\n", call.text.toUtf8().constData());
        return int{platform::IDOK};
    });
    const std::string sha = zeltest::EmbeddedPayloadSha256();
    int unexpected = 0;
    int good = 0;
    {
        const zeltest::WorkerCounter workers;
        CZELUpdaterDoc doc;
        const auto report = [&](int n, const char* what, const Ending& e) {
            ++unexpected;
            std::printf("unexpected: transfer %d (%s): %s, %u bytes accepted\n", n, what,
                        e.text.toUtf8().constData(), e.sentBytes);
        };
        const auto faulty = [&](int n) {
            const Fault& fault = kFaults[(n / 10 - 1) % std::size(kFaults)];
            const int block = (n / 10 * 7) % UpdateImage::kBlockCount;
            SimulatedUnit failing(
                {"--no-udp", "--http-script", std::to_string(block) + ":" + fault.action},
                UnitHost::B);
            const Ending e = Transfer(doc, SimulatedUnit::Address(UnitHost::B));
            const QString expected = fault.succeeds
                                         ? QStringLiteral("アップデートを完了しました。")
                                         : QStringLiteral("\r\nStatus = %1").arg(fault.status);
            const std::uint32_t bytes =
                fault.succeeds ? UpdateImage::kPayloadSize
                               : static_cast<std::uint32_t>(block) * UpdateImage::kBlockPayloadSize;
            const auto payloads = failing.StopAndCollect("http-payload");
            const bool stored = payloads.size() == (fault.succeeds ? 1U : 0U) &&
                                (payloads.empty() || payloads[0]["sha256"] == sha);
            if (!failing.Ready() || e.success != fault.succeeds || !e.text.endsWith(expected) ||
                e.sentBytes != bytes || !stored) {
                report(n, fault.action, e);
            }
        };
        const auto plain = [&](int n) {
            const Ending e = Transfer(doc, SimulatedUnit::Address(UnitHost::A));
            if (!e.success || e.sentBytes != UpdateImage::kPayloadSize) {
                report(n, "no fault", e);
            } else {
                ++good;
            }
        };

        // Warm-up: one of each kind, so that what is made once per process is there.
        plain(0);
        for (int n = 10; n <= 10 * static_cast<int>(std::size(kFaults)); n += 10) {
            faulty(n);
        }
        Settle(workers, 0);
        const Usage start = Measure();
        const auto began = std::chrono::steady_clock::now();
        for (int n = 1; n <= transfers; ++n) {
            if (n % 10 == 0) {
                faulty(n);
            } else {
                plain(n);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        Settle(workers, start.threads);
        const Usage end = Measure();

        const auto [payloads, intact] = StoredPayloads(unitLog, sha);
        if (intact != payloads || payloads != good) {
            ++unexpected;
            std::printf("unexpected: the unit stored %d payloads, %d intact, for %d transfers\n",
                        payloads, intact, good);
        }
        const long growth = end.rssKiB - start.rssKiB;
        std::printf("%d transfers in %.1f s, every tenth with a fault (hang once, close, 500, "
                    "garbage)\n",
                    transfers, seconds);
        std::printf("  unexpected results  %d\n", unexpected);
        std::printf("                      %10s %10s\n", "start", "end");
        std::printf("  resident memory KiB %10ld %10ld   growth %ld KiB (goal < %ld)\n",
                    start.rssKiB, end.rssKiB, growth, kMaxGrowthKiB);
        std::printf("  open descriptors    %10ld %10ld\n", start.fds, end.fds);
        std::printf("  threads             %10ld %10ld\n", start.threads, end.threads);
        const bool ok = unexpected == 0 && growth < kMaxGrowthKiB && end.fds == start.fds &&
                        end.threads == start.threads;
        std::printf("%s\n", ok ? "PASS" : "FAIL");
        curl_global_cleanup();
        return ok ? 0 : 1;
    }
}
