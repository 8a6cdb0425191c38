// Plays one unit on the test LAN. Each side (discovery over UDP; the HTTP side joins the
// same way) takes its own options and runs between Start and Stop. The log on stdout says
// "ready" once every side listens; SIGTERM or SIGINT ends the program.
#include "ProbeResponder.h"
#include "SimLog.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>

namespace {

void PrintUsage() {
    std::fputs("usage: zel-unit-sim [--no-udp] [OPTION=VALUE...]\n"
               "  --no-udp              no discovery side\n",
               stdout);
    std::fputs(ProbeResponder::Options::Usage(), stdout);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zel-unit-sim: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The stop signals are taken by sigwait below, never by a side's thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    bool udp = true;
    ProbeResponder::Options udpOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string error;
        if (arg == "--help") {
            PrintUsage();
            return 0;
        }
        if (arg == "--no-udp") {
            udp = false;
        } else if (!udpOptions.Take(arg, error)) {
            return Fail("unknown option " + std::string(arg) + " (see --help)");
        }
        if (!error.empty()) {
            return Fail(error);
        }
    }

    SimLog log(stdout);
    std::unique_ptr<ProbeResponder> responder;
    if (udp) {
        responder = std::make_unique<ProbeResponder>(udpOptions, log);
        if (!responder->Start()) {
            return 1;
        }
    }
    log.Event("ready");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (responder) {
        responder->Stop();
    }
    log.Event("stopped", {{"signal", std::to_string(signal)}});
    return 0;
}
