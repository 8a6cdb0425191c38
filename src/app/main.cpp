#include "app/CZELUpdaterApp.h"
#include "app/CommandLine.h"
#include "app/VersionInfo.h"
#include "platform/AppIcon.h"
#include "platform/FontSetup.h"
#include "platform/QtMessageBoxPresenter.h"
#include "platform/SignalThread.h"
#include "platform/TransferSignals.h"
#include "platform/Translations.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QFontDatabase>

namespace {

// Without a display the toolkit aborts; say why and fail cleanly instead.
bool HasDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) {
            return true;
        }
    }
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

void WarnWithoutJapaneseFont() {
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        std::fputs("zel-updater: no font with Japanese characters is installed; texts will not "
                   "show (install fonts-ipafont-gothic)\n",
                   stderr);
    }
}

QStringList ArgumentsAfterProgramName(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Writes `text` and gives `status`; a full disk or a closed pipe must not pass for a
// printed answer, so a failed write turns success into failure.
int Print(std::FILE* stream, const QString& text, int status) {
    const QByteArray bytes = text.toLocal8Bit();
    const auto size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stream) != size || std::fflush(stream) != 0) {
        return status != 0 ? status : 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the display check and before any application object: these work
    // over SSH and in scripts.
    const CommandLine line = ParseCommandLine(ArgumentsAfterProgramName(argc, argv));
    switch (line.action) {
    case CommandLine::Action::Help:
        return Print(stdout, HelpText(), 0);
    case CommandLine::Action::Version:
        return Print(stdout, VersionText(), 0);
    case CommandLine::Action::UsageError:
        // With a display the toolkit's own options (-platform, -style ...) may be what
        // looked wrong here; the application reads the rest and reports in a box.
        if (!HasDisplay(argc, argv)) {
            return Print(stderr,
                         QStringLiteral("zel-updater: ") + line.faultText + u'\n' + HelpText(), 2);
        }
        break;
    case CommandLine::Action::Run:
        break;
    }
    if (!HasDisplay(argc, argv)) {
        std::fputs("zel-updater: no display (set DISPLAY or WAYLAND_DISPLAY, or "
                   "QT_QPA_PLATFORM=offscreen)\n",
                   stderr);
        return 1;
    }
    // A logout, a closed terminal or kill: at once outside a transfer, after it during one.
    // Taken over before the toolkit starts a thread, so that each inherits the blocked
    // signals. A write to standard error whose reader went away fails quietly.
    platform::TransferSignals endSignals;
    const platform::SignalThread signalThread(
        {SIGHUP, SIGINT, SIGTERM}, [&endSignals](int signal) { endSignals.OnSignal(signal); });
    std::signal(SIGPIPE, SIG_IGN);
    QApplication qapp(argc, argv);
    platform::InstallTranslators();
    VersionInfo::Apply();
    QApplication::setWindowIcon(platform::LoadIcon(128));
    platform::InstallFontSubstitutes();
    platform::InstallQtMessageBoxPresenter();
    WarnWithoutJapaneseFont();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CZELUpdaterApp app(arguments);
    app.SetTransferSignals(&endSignals);
    if (!app.InitInstance()) {
        return endSignals.ExitStatus(app.ExitInstance());
    }
    QApplication::exec();
    return endSignals.ExitStatus(app.ExitInstance());
}
