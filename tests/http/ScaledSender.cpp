// The block transfer with the real HTTP client, its watchdog scaled down, as a process of
// its own: a test can stop and continue it (SIGSTOP, SIGCONT) as Ctrl+Z and `fg` do.
//   zel-scaled-sender ADDRESS WATCHDOG_MS
// Prints "box TEXT" for the outcome's message box; exit status 0 only when every block
// was accepted.
#include "image/CZELUpdaterDoc.h"
#include "image/UpdateImage.h"
#include "platform/MessageBox.h"
#include "support/PrivateNetwork.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include <curl/curl.h>

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    in_addr address{};
    const long watchdogMs = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (argc != 3 || ::inet_pton(AF_INET, argv[1], &address) != 1 || watchdogMs <= 0) {
        std::fprintf(stderr, "usage: %s ADDRESS WATCHDOG_MS\n", argv[0]);
        return 2;
    }
    // It posts the image to whoever has the address: only on the test LAN.
    zeltest::RequirePrivateNetwork();
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return 1;
    }
    platform::SetMessageBoxPresenter([](const platform::MessageBoxCall& call) {
        std::printf("box %s\n", call.text.toUtf8().constData());
        std::fflush(stdout);
        return int{platform::IDOK};
    });
    http::HttpTiming timing;
    timing.watchdog = std::chrono::milliseconds(watchdogMs);
    timing.pause = std::chrono::milliseconds(50);
    int status = 1;
    {
        CZELUpdaterDoc doc;
        doc.SetHttpTiming(timing);
        doc.SendImage(ntohl(address.s_addr));
        status = doc.GetSentBytes() == UpdateImage::kPayloadSize ? 0 : 1;
    }
    curl_global_cleanup();
    return status;
}
