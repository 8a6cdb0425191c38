// Plays one unit on the test LAN. Its discovery and HTTP sides are added separately.
#include "HttpUnit.h"

#include <csignal>
#include <cstdio>

#include <QCoreApplication>

int main(int argc, char** argv) {
    // Threads started below inherit this mask; the signals are taken by sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    HttpUnitConfig httpConfig;
    std::string error;
    if (!TakeHttpOptions(args, httpConfig, error)) {
        std::fprintf(stderr, "zel-unit-sim: %s\n", error.c_str());
        return 2;
    }
    HttpUnit http(httpConfig);
    if (!http.Start(error)) {
        std::fprintf(stderr, "zel-unit-sim: %s\n", error.c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    http.Stop();
    return 0;
}
