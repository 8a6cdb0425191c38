#pragma once

#include "core/HistoryContents.h"
#include "core/HistoryProblem.h"
#include "core/HistoryRecord.h"
#include "platform/TerminalText.h"

#include <QString>

// The update history's words, in the language of `text`, as either front end writes them.

// Why the history could not be read or written: "…/history.jsonl: not a regular file".
QString HistoryProblemText(const HistoryProblem& problem, const platform::TerminalText& text);

// What is wrong with a damaged line: "line 3: not a JSON object".
QString HistoryDamageText(const HistoryDamage& damage, const platform::TerminalText& text);

// What either front end says at its start of an update not known to have finished: cut,
// "192.168.1.20 のアップデート（2025-05-01 10:00:03 に開始）は完了していません。…", or
// with its end line cut short, one that may not have finished.
QString UnfinishedNotice(const HistoryRecord& attempt, const platform::TerminalText& text);
