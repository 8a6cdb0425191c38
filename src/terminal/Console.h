#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// zel-update's output, shared by the run and the signal thread. Results go to standard
// output, messages about trouble to standard error, each line whole. On a terminal,
// standard output can also hold one status line that is redrawn in place; a line printed
// meanwhile appears above it. Output that has gone away (a reader that closed its pipe, a
// terminal that hung up) is no reason to stop: nothing more is written to that stream.
class Console {
public:
    Console(std::FILE* out, std::FILE* err, bool outIsTerminal);

    bool IsTerminal() const { return m_terminal; }
    // The width of the terminal that standard output goes to, now (it may be resized);
    // 0 when it is no terminal or does not say.
    int Columns() const;

    // Told once for each stream whose reader closed the pipe (EPIPE): the SIGPIPE that such
    // a write raises stays with the writing thread. Runs on the thread that wrote, never
    // under the console's lock.
    void SetOnPipeClosed(std::function<void()> onPipeClosed);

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
    struct Stream {
        std::FILE* file;
        bool gone = false;
        bool pipeClosed = false; // gone by EPIPE, and not yet told
    };
    void Write(Stream& stream, std::string_view text);
    void ClearStatus();
    void DrawStatus();
    // After the lock is released.
    void TellPipeClosed();

    std::mutex m_mutex;
    Stream m_out;
    Stream m_err;
    bool m_terminal;
    bool m_statusShown = false;
    std::string m_status;
    std::function<void()> m_onPipeClosed;
};
