#include "app/CZELUpdaterApp.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/VersionInfo.h"
#include "app/WindowHistory.h"
#include "core/TransferHistory.h"
#include "platform/SignalThread.h"
#include "platform/TerminalText.h"
#include "platform/Texts.h"
#include "platform/TransferSignals.h"
#include "platform/Translations.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/AppIcon.h"
#include "platform/widgets/FontSetup.h"
#include "platform/widgets/QtMessageBoxPresenter.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>

namespace {

void WarnWithoutJapaneseFont(const CZELUpdaterApp& app) {
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        app.Note(app.NoteTexts().Tr(platform::Text::NoJapaneseFont));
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
int Print(std::FILE* stream, const std::string& text, int status) {
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
        std::fflush(stream) != 0) {
        return status != 0 ? status : 1;
    }
    return status;
}

// What the program answers on a terminal and ends with: --help, --version, a usage error
// or the want of a display. It speaks the user's language as zel-update does, or English
// in ASCII where the locale is not UTF-8. The application object only owns the catalogs
// and starts no thread; it is gone before any other is made.
int AnswerOnTerminal(int argc, char** argv, const QStringList& arguments) {
    std::setlocale(LC_ALL, "");
    const platform::TerminalText text(platform::LocaleIsUtf8());
    const QCoreApplication catalogs(argc, argv);
    platform::InstallTranslators(platform::TerminalLanguages(text.Utf8()));
    // Read again with the catalogs in place, for the toolkit's words on a bad option.
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        return Print(stdout, text.Printable(HelpText()), 0);
    case CommandLine::Action::Version:
        return Print(stdout, text.Printable(VersionText()), 0);
    case CommandLine::Action::UsageError:
        // A platform named that cannot be had is no usage error: there is no display.
        if (!NamesPlatform(arguments)) {
            return Print(stderr,
                         text.Printable(QStringLiteral("zel-updater: ") + line.faultText + u'\n' +
                                        HelpText()),
                         2);
        }
        break;
    case CommandLine::Action::Run:
        break;
    }
    return Print(stderr,
                 text.Printable(QStringLiteral("zel-updater: ") +
                                text.Tr(platform::Text::NoDisplay) + u'\n'),
                 1);
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the window's application object, with no display: these work over
    // SSH and in scripts.
    const QStringList arguments = ArgumentsAfterProgramName(argc, argv);
    const CommandLine line = ParseCommandLine(arguments);
    // Without a display the toolkit aborts; say why and fail cleanly instead.
    const bool display = HasDisplay(arguments, [](const char* name) { return qgetenv(name); });
    // With a display the toolkit's own options (-platform, -style ...) may be what looked
    // wrong here; the application reads the rest and reports in a box.
    if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version ||
        !display) {
        return AnswerOnTerminal(argc, argv, arguments);
    }
    // A logout, a closed terminal or kill: at once outside a transfer, after it during one.
    // Taken over before the toolkit starts a thread, so that each inherits the blocked
    // signals. A write to standard error whose reader went away fails quietly.
    platform::TransferSignals endSignals;
    const platform::SignalThread signalThread(
        {SIGHUP, SIGINT, SIGTERM}, [&endSignals](int signal) { endSignals.OnSignal(signal); });
    std::signal(SIGPIPE, SIG_IGN);
    QApplication qapp(argc, argv);
    platform::InstallAccessibility();
    platform::InstallTranslators();
    VersionInfo::Apply();
    QApplication::setWindowIcon(platform::LoadIcon(128));
    platform::InstallFontSubstitutes();
    platform::InstallQtMessageBoxPresenter();

    // What the toolkit left of the command line, its own options taken out.
    QStringList remaining = QApplication::arguments();
    remaining.removeFirst();
    CZELUpdaterApp app(remaining);
    WarnWithoutJapaneseFont(app);
    app.SetTransferSignals(&endSignals);
    if (!app.InitInstance()) {
        return endSignals.ExitStatus(app.ExitInstance());
    }
    // The update history: a record of each transfer that outlives a cut. Once the lock is
    // held no other update runs, so one left unfinished was cut; the window's sequence
    // stays as it is, and this is said on standard error only.
    const HistoryFile historyFile = HistoryFile::ForUser();
    for (const QString& notice : TransferHistory::UnfinishedNotices(historyFile, app.NoteTexts())) {
        app.Note(notice);
    }
    {
        const WindowHistory history(app, historyFile);
        QApplication::exec();
    }
    return endSignals.ExitStatus(app.ExitInstance());
}
