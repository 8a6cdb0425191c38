#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

// zel-update's output, shared by the run and the signal thread. Results go to standard
// output, messages about trouble to standard error, each line whole. On a terminal,
// standard output can also hold one status line that is redrawn in place; a line printed
// meanwhile appears above it.
class Console {
public:
    Console(std::FILE* out, std::FILE* err, bool outIsTerminal);

    bool IsTerminal() const { return m_bTerminal; }

    void Out(std::string_view text);
    // A message on standard error: Err names the program first, as for a fault.
    void Note(std::string_view text);
    void Err(std::string_view text);
    // Terminal only: shows `text` as the status line, in place of the one before.
    void Status(std::string_view text);
    // Ends the status line, which stays as it was last drawn.
    void EndStatus();
    // Text without a line end, left for an answer: on the terminal, else on standard error.
    void Prompt(std::string_view text);

private:
    void Write(std::FILE* stream, std::string_view text);
    void ClearStatus();
    void DrawStatus();

    std::mutex m_mutex;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_bTerminal;
    bool m_bStatusShown = false;
    std::string m_status;
};
