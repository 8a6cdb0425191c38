// Times the main window's refresh between blocks on its own: the whole program's window
// runs transfers through a client that answers every block at once, so what is left is
// building the frames and the 33 refreshes (bar, paint, pending events) of each transfer.
// In turn, the same transfers with the bar painted at every refresh: a frame clock that
// moves a whole frame at each look, as if every block took a frame.
// Run it under an X server, e.g. `xvfb-run -a bench/zel-refresh-bench`.
//
// usage: zel-refresh-bench [TRANSFERS]   prints the median and the fastest per refresh
#include "app/CMainFrame.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/FontSetup.h"
#include "platform/MessageBox.h"
#include "platform/ProgressPacer.h"
#include "support/CannedClient.h"
#include "view/CZELUpdaterView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallFontSubstitutes();
    const int transfers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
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
    constexpr int kRefreshes = 33; // after each of the 32 blocks, and once at the end
    CZELUpdaterView& view = *frame.GetActiveView();
    auto everyLookAFrame = std::chrono::steady_clock::now();
    const auto paced = [&] { view.SetFrameClock(&std::chrono::steady_clock::now); };
    const auto everyRefresh = [&] {
        view.SetFrameClock([&] { return everyLookAFrame += platform::ProgressPacer::kFrame; });
    };
    std::vector<double> perRefresh[2];
    for (int i = 0; i < 2 * transfers; ++i) {
        if (i % 2 == 0) {
            paced();
        } else {
            everyRefresh();
        }
        zeltest::CannedClient client(32);
        const auto start = std::chrono::steady_clock::now();
        doc.SendImage(0x0A4D0002U, client);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        perRefresh[i % 2].push_back(took.count() / kRefreshes);
    }
    const char* names[2] = {"painted at most once a frame", "painted at every refresh"};
    for (int k = 0; k < 2; ++k) {
        std::ranges::sort(perRefresh[k]);
        std::printf("per refresh over %d transfers, %s: median %.0f us, fastest %.0f us\n",
                    transfers, names[k], perRefresh[k][perRefresh[k].size() / 2],
                    perRefresh[k].front());
    }
    return 0;
}
