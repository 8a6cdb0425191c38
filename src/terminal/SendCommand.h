#pragma once

#include "core/TransferHistory.h"
#include "discovery/SearchResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CZELUpdaterDoc;
class Console;
class Interruption;
class TerminalTexts;
struct TerminalCommand;

// zel-update send: finds the base unit or probes the address named; when several base
// units answer, the user chooses one (with --yes, none is taken and the run ends). It asks
// unless told not to, sends the built-in image by the document's block transfer with a
// progress line, reports the outcome, and with --verify waits for the unit to come back
// with the new version. A unit that already runs the image's version, or a newer one, is
// only updated when the user says so. Each transfer is kept in the update history.
// Returns the exit status.
class SendCommand {
public:
    // `input` is where the answer to the question is read from.
    SendCommand(const TerminalCommand& command, Console& console, const TerminalTexts& texts,
                Interruption& interruption, int input, HistoryFile history);

    int Run();

private:
    // The unit to update; `chosen` when the user picked it out of several.
    int Find(SearchResult& unit, bool& chosen);
    // Several base units answered: the user picks one on the terminal; with --yes, none.
    int Choose(const std::vector<SearchResult>& units, SearchResult& unit);
    // Whether the update may go ahead: asked on the terminal (for a unit the user chose,
    // only about a reinstall or an older version), or with --yes by the options that allow
    // those. The exit status when it may not.
    std::optional<int> Approve(std::uint16_t imageVersion, bool chosen);
    // One line typed on the terminal, without its line end; nothing at the end of the
    // input or on a signal.
    std::optional<std::string> ReadAnswer();
    // No update: the signal's status, or "not updated" and 1.
    int NotUpdated();
    int Send(CZELUpdaterDoc& doc, std::uint32_t address);
    int Verify(std::uint32_t address, std::uint16_t imageVersion);

    const TerminalCommand& m_command;
    Console& m_console;
    const TerminalTexts& m_texts;
    Interruption& m_interruption;
    int m_inputFd;
    SearchResult m_unit; // as it answered the search, before the update
    TransferHistory m_history;
};
