#pragma once

class Console;
class HistoryFile;
class TerminalTexts;
struct TerminalCommand;

// zel-update history: lists the update attempts that the window and zel-update recorded,
// oldest first, as a table or one JSON object per line. A damaged line is skipped with a
// warning. Returns the exit status: 0 when listed (an empty history too), 1 when the
// history could not be read.
int RunHistory(const TerminalCommand& command, Console& console, const TerminalTexts& texts,
               const HistoryFile& history);
