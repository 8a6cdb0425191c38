// Plays one unit on the test LAN: the discovery side answers probes over UDP, the HTTP
// side takes the update blocks. Each side takes its own options and runs between Start
// and Stop. The log on stdout says "ready" once every side listens; SIGTERM or SIGINT ends
// the program.
#include "HttpUnit.h"
#include "ProbeResponder.h"
#include "SimLog.h"
#include "TestNetworkCheck.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>

#include <QCoreApplication>
#include <QStringList>

namespace {

void PrintUsage() {
    std::fputs("usage: zel-unit-sim [--no-udp] [--no-http] [OPTION=VALUE...]\n"
               "  --no-udp              no discovery side\n"
               "  --no-http             no HTTP side\n"
               "  --http-port=N         HTTP port [80]\n"
               "  --http-script=KEY:ACTION[,ACTION...]  scripted answers (repeatable)\n",
               stdout);
    std::fputs(ProbeResponder::Options::Usage(), stdout);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zel-unit-sim: %s\n", message.c_str());
    return 2;
}

// The HTTP options also come as "--http-x VALUE"; make "--http-x=VALUE" that form too.
QStringList SplitHttpOptions(const QStringList& args) {
    QStringList out;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--http-")) && arg.contains(u'=')) {
            out << arg.section(u'=', 0, 0) << arg.section(u'=', 1);
        } else {
            out << arg;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The stop signals are taken by sigwait below, never by a side's thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const QCoreApplication app(argc, argv);
    QStringList args = SplitHttpOptions(QCoreApplication::arguments().mid(1));
    HttpUnitConfig httpOptions;
    std::string error;
    if (!TakeHttpOptions(args, httpOptions, error)) {
        return Fail(error);
    }
    bool udp = true;
    bool http = true;
    ProbeResponder::Options udpOptions;
    for (const QString& option : args) {
        const std::string arg = option.toStdString();
        if (arg == "--help") {
            PrintUsage();
            return 0;
        }
        if (arg == "--no-udp") {
            udp = false;
        } else if (arg == "--no-http") {
            http = false;
        } else if (!udpOptions.Take(arg, error)) {
            return Fail("unknown option " + arg + " (see --help)");
        }
        if (!error.empty()) {
            return Fail(error);
        }
    }

    if (const std::string why = WhyNotInTestNetwork(); !why.empty()) {
        std::fprintf(stderr,
                     "zel-unit-sim: refused: %s. Start it inside scripts/netns-run, on a unit "
                     "host: nsenter -t \"$ZEL_UNIT_HOST_A\" -n -- zel-unit-sim\n",
                     why.c_str());
        return 3;
    }

    SimLog log(stdout);
    std::unique_ptr<ProbeResponder> responder;
    if (udp) {
        responder = std::make_unique<ProbeResponder>(udpOptions, log);
        if (!responder->Start()) {
            return 1;
        }
    }
    std::unique_ptr<HttpUnit> httpUnit;
    if (http) {
        httpUnit = std::make_unique<HttpUnit>(httpOptions, log);
        if (responder) {
            // The update makes the unit restart; its discovery side shows it.
            httpUnit->OnPayload([&responder] { responder->Restart(); });
        }
        if (!httpUnit->Start(error)) {
            std::fprintf(stderr, "zel-unit-sim: %s\n", error.c_str());
            return 1;
        }
    }
    log.Event("ready");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (httpUnit) {
        httpUnit->Stop();
    }
    if (responder) {
        responder->Stop();
    }
    log.Event("stopped", {{"signal", std::to_string(signal)}});
    return 0;
}
