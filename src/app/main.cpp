#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/VersionInfo.h"
#include "core/TransferHistory.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/AppIcon.h"
#include "platform/FontSetup.h"
#include "platform/QtMessageBoxPresenter.h"
#include "platform/SignalThread.h"
#include "platform/TransferSignals.h"
#include "platform/Translations.h"
#include "view/CZELUpdaterView.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QFontDatabase>

namespace {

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
    const QStringList arguments = ArgumentsAfterProgramName(argc, argv);
    const CommandLine line = ParseCommandLine(arguments);
    // Without a display the toolkit aborts; say why and fail cleanly instead.
    const bool display = HasDisplay(arguments, [](const char* name) { return qgetenv(name); });
    switch (line.action) {
    case CommandLine::Action::Help:
        return Print(stdout, HelpText(), 0);
    case CommandLine::Action::Version:
        return Print(stdout, VersionText(), 0);
    case CommandLine::Action::UsageError:
        // With a display the toolkit's own options (-platform, -style ...) may be what
        // looked wrong here; the application reads the rest and reports in a box. A
        // platform named that cannot be had is no usage error: there is no display.
        if (!display && !NamesPlatform(arguments)) {
            return Print(stderr,
                         QStringLiteral("zel-updater: ") + line.faultText + u'\n' + HelpText(), 2);
        }
        break;
    case CommandLine::Action::Run:
        break;
    }
    if (!display) {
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

    // What the toolkit left of the command line, its own options taken out.
    QStringList remaining = QApplication::arguments();
    remaining.removeFirst();
    CZELUpdaterApp app(remaining);
    app.SetTransferSignals(&endSignals);
    if (!app.InitInstance()) {
        return endSignals.ExitStatus(app.ExitInstance());
    }
    // The update history: a record of each transfer that outlives a cut. Once the lock is
    // held no other update runs, so one left unfinished was cut; the window's sequence
    // stays as it is, and this is said on standard error only.
    const auto warn = [](const std::string& text) {
        std::fprintf(stderr, "zel-updater: %s\n", text.c_str());
    };
    const HistoryFile historyFile = HistoryFile::ForUser();
    for (const std::string& notice : TransferHistory::CutNotices(historyFile)) {
        warn(notice);
    }
    CZELUpdaterDoc& doc = *app.GetDocument();
    TransferHistory history(
        TransferHistory::FrontEnd::Window, historyFile, doc.GetVersion(),
        [&app] { return app.GetMainWnd()->GetActiveView()->FoundUnit(); },
        [&warn](const std::string& error) { warn(TransferHistory::NotKeptNotice(error)); });
    doc.AddTransferObserver(&history);
    QApplication::exec();
    doc.RemoveTransferObserver(&history);
    return endSignals.ExitStatus(app.ExitInstance());
}
