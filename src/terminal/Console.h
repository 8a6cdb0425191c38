#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// zel-update's output, shared by the run and the signal thread. Results go to standard
// output, messages about trouble to standard error, each line whole. On a terminal,
// standard output can also hold one status line that is redrawn in place; a line printed
// meanwhile appears above it. On a terminal a message is wrapped at its width, between
// words; lines of data (a listing, JSON) never are, and nothing is wrapped for a pipe or a
// file. Output that has gone away (a reader that closed its pipe, a terminal that hung up)
// is no reason to stop: nothing more is written to that stream.
class Console {
public:
    // Gives the status line for a terminal `columns` wide.
    using StatusLine = std::function<std::string(int columns)>;
    // The width taken for a terminal that does not say its own.
    static constexpr int kDefaultColumns = 80;

    Console(std::FILE* out, std::FILE* err, bool outIsTerminal);

    bool IsTerminal() const { return m_out.terminal; }
    // The width of the terminal that standard output goes to, now (it may be resized);
    // 0 when it is no terminal.
    int Columns() const;

    // Told once for each stream whose reader closed the pipe (EPIPE): the SIGPIPE that such
    // a write raises stays with the writing thread. Runs on the thread that wrote, never
    // under the console's lock.
    void SetOnPipeClosed(std::function<void()> onPipeClosed);

    // A line of data, as it is.
    void Out(std::string_view text);
    // A message on standard output.
    void Message(std::string_view text);
    // A message on standard error: Err names the program first, as for a fault.
    void Note(std::string_view text);
    void Err(std::string_view text);
    // Terminal only: shows the status line that `line` gives for the terminal's width, in
    // place of the one before.
    void Status(StatusLine line);
    // The terminal was resized (SIGWINCH): the status line is fitted to it and drawn again.
    void Resized();
    // Ends the status line, which stays as it was last drawn.
    void EndStatus();
    // Text without a line end, left for an answer: on the terminal, else on standard error.
    void Prompt(std::string_view text);

private:
    struct Stream {
        std::FILE* file;
        bool terminal;
        bool gone = false;
        bool pipeClosed = false; // gone by EPIPE, and not yet told
    };
    static int Columns(const Stream& stream);
    void Write(Stream& stream, std::string_view text);
    // A line above the status line, wrapped where it is a message for a terminal.
    void Line(Stream& stream, std::string_view text, bool wrap);
    void ClearStatus();
    void DrawStatus();
    // After the lock is released.
    void TellPipeClosed();

    std::mutex m_mutex;
    Stream m_out;
    Stream m_err;
    bool m_statusShown = false;
    StatusLine m_statusLine;
    std::string m_status; // as last drawn
    std::function<void()> m_onPipeClosed;
};
