// Times the main window's refresh between blocks. Run it under an X server.
//
// zel-refresh-bench [TRANSFERS]
//   The whole program's window runs transfers through a client that answers every block
//   at once, so what is left is building the frames and the 33 refreshes (bar, paint,
//   pending events) of each transfer; in turn, the same transfers with the bar painted at
//   every refresh (a frame clock that moves a whole frame at each look, as if every block
//   took a frame). Last, the pump between blocks alone, with nothing waiting. Prints the
//   median and the fastest per refresh. E.g. `xvfb-run -a bench/zel-refresh-bench`.
//
// zel-refresh-bench send ADDRESS [TRANSFERS]
//   Transfers to the unit at ADDRESS through the real client, in turn with the window
//   refreshed between blocks and with no view at all (the transfer code alone, as
//   zel-transfer-bench runs it). For each, the medians per transfer of the whole, of the
//   time spent in the 32 requests and of the time between them (a refresh and the next
//   frame). bench/window-breakdown.sh runs it against the simulated unit.
#include "CountArgument.h"
#include "app/CMainFrame.h"
#include "http/CHttp.h"
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/MessageBox.h"
#include "platform/widgets/FontSetup.h"
#include "support/CannedClient.h"
#include "support/PrivateNetwork.h"
#include "view/CZELUpdaterView.h"
#include "view/ProgressPacer.h"
#include "view/PumpMessages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QProgressBar>
#include <QTest>

#include <curl/curl.h>

namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double Fastest(const std::vector<double>& values) {
    return *std::ranges::min_element(values);
}

// As the program's update sequence does before its search: the bar back at 0, painted,
// so that a transfer starts from there and not from the full bar of the one before.
void EmptyBar(const QWidget& window) {
    window.findChild<QProgressBar*>(QStringLiteral("progressBar"))->setValue(0);
    QTest::qWait(20);
}

// Passes every request on, and adds up the time spent in requests and between them.
class TimedClient final : public http::HttpClient {
public:
    explicit TimedClient(http::HttpClient& inner) : m_inner(inner) {}

    void Request(std::int32_t mode, std::uint32_t address, const char* path, std::uint8_t* data,
                 std::uint32_t* length, std::uint32_t* status, std::int32_t* result) override {
        const auto start = Clock::now();
        if (m_lastEnd) {
            m_between += start - *m_lastEnd;
        }
        m_inner.Request(mode, address, path, data, length, status, result);
        m_lastEnd = Clock::now();
        m_inside += *m_lastEnd - start;
    }
    const char* GetErrorText() const override { return m_inner.GetErrorText(); }

    double Inside() const { return Micros(m_inside).count(); }
    double Between() const { return Micros(m_between).count(); }

private:
    http::HttpClient& m_inner;
    std::optional<Clock::time_point> m_lastEnd;
    Clock::duration m_inside{};
    Clock::duration m_between{};
};

int CannedTransfers(CZELUpdaterView& view, CZELUpdaterDoc& doc, int transfers) {
    constexpr int kRefreshes = 33; // after each of the 32 blocks, and once at the end
    auto everyLookAFrame = Clock::now();
    std::vector<double> perRefresh[2];
    for (int i = 0; i < 2 * transfers; ++i) {
        if (i % 2 == 0) {
            view.SetFrameClock(&Clock::now);
        } else {
            view.SetFrameClock([&] { return everyLookAFrame += ProgressPacer::kFrame; });
        }
        EmptyBar(view);
        zeltest::CannedClient client(32);
        const auto start = Clock::now();
        doc.SendImage(0x0A4D0002U, client);
        perRefresh[i % 2].push_back(Micros(Clock::now() - start).count() / kRefreshes);
    }
    const char* names[2] = {"painted at most once a frame", "painted at every refresh"};
    for (int k = 0; k < 2; ++k) {
        std::printf("per refresh over %d transfers, %s: median %.0f us, fastest %.0f us\n",
                    transfers, names[k], Median(perRefresh[k]), Fastest(perRefresh[k]));
    }
    // The pump between blocks on its own, with nothing waiting: what a refresh that does
    // not paint costs at least.
    std::vector<double> perPump;
    for (int i = 0; i < 100 * transfers; ++i) {
        const auto start = Clock::now();
        PumpMessages();
        perPump.push_back(Micros(Clock::now() - start).count());
    }
    std::printf("PumpMessages with nothing waiting: median %.1f us, fastest %.1f us\n",
                Median(perPump), Fastest(perPump));
    return 0;
}

int UnitTransfers(CZELUpdaterView& view, CZELUpdaterDoc& doc, const char* dotted, int transfers) {
    in_addr address{};
    if (::inet_pton(AF_INET, dotted, &address) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", dotted);
        return 2;
    }
    struct Figures {
        std::vector<double> whole, inside, between;
    } figures[2];
    for (int i = 0; i < 2 * transfers; ++i) {
        const bool withView = i % 2 == 0;
        http::HttpHooks hooks;
        if (withView) {
            hooks.whileWaiting.call = [&view] { view.WhileRequestWaits(); };
        }
        doc.SetProgressView(withView ? &view : nullptr);
        CHttp http({}, std::move(hooks));
        TimedClient timed(http);
        EmptyBar(view);
        const auto start = Clock::now();
        doc.SendImage(ntohl(address.s_addr), timed);
        const double whole = Micros(Clock::now() - start).count();
        if (doc.GetSentBytes() != UpdateImage::kPayloadSize) {
            std::fputs("the unit did not accept every block\n", stderr);
            return 1;
        }
        figures[i % 2].whole.push_back(whole);
        figures[i % 2].inside.push_back(timed.Inside());
        figures[i % 2].between.push_back(timed.Between());
    }
    std::printf("%d transfers each, medians in ms (fastest whole)\n", transfers);
    std::printf("  %-28s %8s %8s %8s %8s\n", "", "whole", "requests", "between", "fastest");
    const char* names[2] = {"window refreshed", "no view"};
    for (int k = 0; k < 2; ++k) {
        std::printf("  %-28s %8.2f %8.2f %8.2f %8.2f\n", names[k], Median(figures[k].whole) / 1000,
                    Median(figures[k].inside) / 1000, Median(figures[k].between) / 1000,
                    Fastest(figures[k].whole) / 1000);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallFontSubstitutes();
    const bool send = argc > 2 && std::strcmp(argv[1], "send") == 0;
    const char* count = send ? (argc > 3 ? argv[3] : nullptr) : (argc > 1 ? argv[1] : nullptr);
    const int transfers =
        count != nullptr ? zelbench::CountArgument(count).value_or(0) : (send ? 21 : 50);
    if (transfers < 1) {
        std::fprintf(stderr, "usage: zel-refresh-bench [TRANSFERS] | send ADDRESS [TRANSFERS]\n");
        return 2;
    }
    platform::SetMessageBoxPresenter(
        [](const platform::MessageBoxCall&) { return int{platform::IDOK}; });
    CZELUpdaterDoc doc;
    CMainFrame frame(doc);
    frame.GetActiveView()->SetSearchStep([] { return 0U; });
    frame.GetActiveView()->OnInitialUpdate();
    frame.ResizeParentToFit();
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fputs("the window did not appear\n", stderr);
        return 1;
    }
    QTest::qWait(100);
    CZELUpdaterView& view = *frame.GetActiveView();
    if (!send) {
        return CannedTransfers(view, doc, transfers);
    }
    // It posts the image to whoever has the address: only on the test LAN.
    zeltest::RequirePrivateNetwork();
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return 1;
    }
    const int status = UnitTransfers(view, doc, argv[2], transfers);
    curl_global_cleanup();
    return status;
}
