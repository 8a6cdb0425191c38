#pragma once

#include <cstdint>

class CZELUpdaterDoc;
class Console;
class Interruption;
class TerminalTexts;
struct SearchResult;
struct TerminalCommand;

// zel-update send: finds the base unit (the first valid reply, as the window does) or
// probes the address named, asks unless told not to, sends the built-in image by the
// document's block transfer with a progress line, reports the outcome, and with --verify
// waits for the unit to come back with the new version. Returns the exit status.
class SendCommand {
public:
    // `input` is where the answer to the question is read from.
    SendCommand(const TerminalCommand& command, Console& console, const TerminalTexts& texts,
                Interruption& interruption, int input);

    int Run();

private:
    int Find(SearchResult& unit);
    // Asks on the terminal; true for yes.
    bool Confirm();
    int Send(CZELUpdaterDoc& doc, std::uint32_t address);
    int Verify(std::uint32_t address, std::uint16_t imageVersion);

    const TerminalCommand& m_command;
    Console& m_console;
    const TerminalTexts& m_texts;
    Interruption& m_interruption;
    int m_hInput;
};
