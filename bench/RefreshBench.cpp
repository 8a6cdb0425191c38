// Times the main window's refresh between blocks on its own: the whole program's window
// runs transfers through a client that answers every block at once, so what is left is
// building the frames and the 33 refreshes (bar, paint, pending events) of each transfer.
// Run it under a real X server (bench/refresh.sh starts Xvfb).
//
// usage: zel-refresh-bench [TRANSFERS]   prints the median and the fastest per refresh
#include "app/CMainFrame.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/FontSetup.h"
#include "platform/MessageBox.h"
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
    std::vector<double> perRefresh;
    for (int i = 0; i < transfers; ++i) {
        zeltest::CannedClient client(32);
        const auto start = std::chrono::steady_clock::now();
        doc.SendImage(0x0A4D0002U, client);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        perRefresh.push_back(took.count() / kRefreshes);
    }
    std::ranges::sort(perRefresh);
    std::printf("per refresh over %d transfers: median %.0f us, fastest %.0f us\n", transfers,
                perRefresh[perRefresh.size() / 2], perRefresh.front());
    return 0;
}
