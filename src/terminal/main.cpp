// zel-update: the update from a terminal, with no display. A thin main over the
// terminal library.
#include "core/HistoryFile.h"
#include "core/Product.h"
#include "platform/InstanceLock.h"
#include "platform/SignalThread.h"
#include "platform/TerminalText.h"
#include "platform/Translations.h"
#include "terminal/Console.h"
#include "terminal/ExitCode.h"
#include "terminal/HistoryCommand.h"
#include "terminal/Interruption.h"
#include "terminal/ProbeCommand.h"
#include "terminal/SendCommand.h"
#include "terminal/TerminalApplication.h"
#include "terminal/TerminalCommand.h"
#include "terminal/TerminalTexts.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const bool utf8 = platform::LocaleIsUtf8();
    const TerminalTexts texts(utf8);
    Console console(stdout, stderr, ::isatty(STDOUT_FILENO) == 1);

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Owns the catalogs: every text in the user's language, as in the window, or English
    // where the terminal shows only ASCII. It starts no thread, so the signal thread below
    // is still the first.
    const QCoreApplication catalogs(argc, argv);
    platform::InstallTranslators(platform::TerminalLanguages(utf8));
    const TerminalCommand command = ParseTerminalCommand(arguments);
    switch (command.action) {
    case TerminalCommand::Action::Help:
        console.Out(texts.Printable(TerminalHelpText().trimmed()));
        return kExitDone;
    case TerminalCommand::Action::Version:
        console.Out(TerminalVersionText().trimmed().toStdString());
        return kExitDone;
    case TerminalCommand::Action::UsageError:
        console.Err(texts.UsageError(command.error));
        return kExitUsage;
    case TerminalCommand::Action::History:
        return RunHistory(command, console, texts, HistoryFile::ForUser());
    case TerminalCommand::Action::Probe:
    case TerminalCommand::Action::Send:
        break;
    }
    // Refused before anything goes out: with no one to answer, the unit hears nothing.
    if (command.action == TerminalCommand::Action::Send && !command.yes &&
        ::isatty(STDIN_FILENO) != 1) {
        console.Err(texts.NoTerminalForTheQuestion());
        return kExitUsage;
    }
    // The window's lock: one updater on the computer, whichever front end and user. Where
    // no lock can be had at all the run goes on, as the window's does, and says so.
    const auto lock = platform::InstanceLock::Acquire(product::kLockName);
    if (lock.outcome == platform::InstanceLock::Outcome::HeldElsewhere) {
        console.Err(texts.Locked(lock.holder));
        return kExitLocked;
    }
    if (lock.outcome == platform::InstanceLock::Outcome::Unavailable) {
        console.Err(texts.LockUnavailable(lock.problem));
    }
    // With the lock held no other update runs: an unfinished one was cut, or its end could
    // not be written.
    const HistoryFile history = HistoryFile::ForUser();
    for (const HistoryRecord& unfinished : history.Read().UnfinishedAttempts()) {
        console.Err(texts.Unfinished(unfinished));
    }

    Interruption interruption([&] { console.Note(texts.UpdateRunning()); },
                              Interruption::Clock::now,
                              [&](int signal) { console.Err(texts.HeldBack(signal)); });
    // Before any other thread, so that each inherits the blocked signals. A reader that
    // closes the pipe counts as SIGPIPE: the signal itself stays with the thread that wrote.
    // A resized terminal (SIGWINCH) gets its status line fitted again.
    const auto onSignal = [&](int signal) {
        if (signal == SIGWINCH) {
            console.Resized();
        } else {
            interruption.OnSignal(signal);
        }
    };
    const platform::SignalThread signalThread({SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGWINCH},
                                              onSignal);
    console.SetOnPipeClosed([&interruption] { interruption.OnSignal(SIGPIPE); });
    const TerminalApplication application;
    if (!application.NetworkReady()) {
        console.Err(texts.NoNetworkLibrary());
        return kExitFailed;
    }
    if (command.action == TerminalCommand::Action::Probe) {
        return RunProbe(command, console, texts, interruption);
    }
    return SendCommand(command, console, texts, interruption, STDIN_FILENO, history).Run();
}
