#include "terminal/HistoryCommand.h"

#include "core/HistoryFile.h"
#include "terminal/Console.h"
#include "terminal/ExitCode.h"
#include "terminal/TerminalCommand.h"
#include "terminal/TerminalTexts.h"

int RunHistory(const TerminalCommand& command, Console& console, const TerminalTexts& texts,
               const HistoryFile& history) {
    const HistoryFile::Contents contents = history.Read();
    if (contents.error.Failed()) {
        console.Err(texts.HistoryUnreadable(contents.error));
        return kExitFailed;
    }
    for (const HistoryDamage& damaged : contents.damaged) {
        console.Err(texts.HistoryDamaged(history.Path(), damaged));
    }
    if (contents.moreDamaged > 0) {
        console.Err(texts.HistoryMoreDamaged(history.Path(), contents.moreDamaged));
    }
    if (contents.olderAttempts > 0) {
        console.Err(texts.HistoryOlderAttempts(history.Path(), contents.olderAttempts));
    }
    if (contents.attempts.empty()) {
        // A script reading JSON gets no lines; a person gets a word.
        if (!command.json) {
            console.Message(texts.HistoryEmpty(history.Path()));
        }
        return kExitDone;
    }
    // On a terminal the table fits its width; a pipe or a file gets a line per attempt.
    const int columns = console.Columns();
    if (!command.json) {
        console.Out(texts.HistoryHeader(columns));
    }
    for (const HistoryRecord& attempt : contents.attempts) {
        console.Out(command.json ? TerminalTexts::HistoryJson(attempt)
                                 : texts.HistoryLine(attempt, columns));
    }
    return kExitDone;
}
