#include "terminal/Console.h"

#include "terminal/TextWidth.h"

#include <cerrno>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kClearLine = "\r\033[K";

// What clears a status line of `rows` rows, the cursor at its end, and leaves the cursor
// at the start of its first row. A line that fitted its row takes more once the terminal
// has been made narrower and has wrapped it again, as most do (tmux, VTE, Konsole).
std::string ClearRows(int rows) {
    std::string clear(kClearLine);
    for (int row = 1; row < rows; ++row) {
        clear += "\033[A\033[K";
    }
    return clear;
}

} // namespace

Console::Console(std::FILE* out, std::FILE* err, bool outIsTerminal)
    : m_out{out, outIsTerminal}, m_err{err, ::isatty(::fileno(err)) == 1} {}

int Console::Columns(const Stream& stream) {
    if (!stream.terminal) {
        return 0;
    }
    winsize size{};
    if (::ioctl(::fileno(stream.file), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return kDefaultColumns;
    }
    return size.ws_col;
}

int Console::Columns() const {
    return Columns(m_out);
}

void Console::SetOnPipeClosed(std::function<void()> onPipeClosed) {
    const std::lock_guard lock(m_mutex);
    m_onPipeClosed = std::move(onPipeClosed);
}

void Console::Out(std::string_view text) {
    Line(m_out, text, false);
}

void Console::Message(std::string_view text) {
    Line(m_out, text, true);
}

void Console::Note(std::string_view text) {
    Line(m_err, text, true);
}

void Console::Err(std::string_view text) {
    Line(m_err, "zel-update: " + std::string(text), true);
}

void Console::Status(StatusLine line) {
    if (!m_out.terminal) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_statusShown) {
            ClearStatus();
        } else {
            Write(m_out, kClearLine);
        }
        m_statusLine = std::move(line);
        m_statusShown = true;
        DrawStatus();
    }
    TellPipeClosed();
}

void Console::Resized() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_statusShown) {
            return;
        }
        ClearStatus();
        DrawStatus();
    }
    TellPipeClosed();
}

void Console::EndStatus() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_statusShown) {
            Write(m_out, "\n");
        }
        m_statusShown = false;
        m_statusLine = nullptr;
        m_status.clear();
    }
    TellPipeClosed();
}

void Console::Prompt(std::string_view text) {
    {
        const std::lock_guard lock(m_mutex);
        ClearStatus();
        // Where the user sees it, when standard output goes to a file or a pipe.
        Write(m_out.terminal ? m_out : m_err, text);
    }
    TellPipeClosed();
}

void Console::Write(Stream& stream, std::string_view text) {
    if (stream.gone) {
        return;
    }
    // An EPIPE left from an earlier call would otherwise pass for this write's error.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream.file) != text.size() ||
        std::fflush(stream.file) != 0) {
        // A reader that went away or a terminal that hung up takes nothing more; what is
        // still buffered is dropped with it.
        stream.pipeClosed = errno == EPIPE;
        stream.gone = true;
        // Without this, the flush at exit would try the same bytes on the dead stream again.
        __fpurge(stream.file);
    }
}

void Console::Line(Stream& stream, std::string_view text, bool wrap) {
    {
        const std::lock_guard lock(m_mutex);
        ClearStatus();
        const int columns = wrap ? Columns(stream) : 0;
        Write(stream, columns > 0 ? WrapToColumns(text, columns) : std::string(text));
        Write(stream, "\n");
        DrawStatus();
    }
    TellPipeClosed();
}

void Console::ClearStatus() {
    if (m_statusShown) {
        Write(m_out, ClearRows(RowsTaken(m_status, Columns(m_out))));
    }
}

void Console::DrawStatus() {
    if (m_statusShown) {
        m_status = m_statusLine(Columns(m_out));
        Write(m_out, m_status);
    }
}

void Console::TellPipeClosed() {
    std::function<void()> tell;
    int closed = 0;
    {
        const std::lock_guard lock(m_mutex);
        for (Stream* stream : {&m_out, &m_err}) {
            // Reading the flag also resets it, so each closed pipe is counted once, even with two
            // threads here.
            closed += std::exchange(stream->pipeClosed, false) ? 1 : 0;
        }
        // A copy, so that SetOnPipeClosed on another thread cannot destroy the function while it
        // runs.
        tell = m_onPipeClosed;
    }
    for (; closed > 0 && tell; --closed) {
        tell();
    }
}
