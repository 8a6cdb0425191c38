#include "terminal/Console.h"

#include <cerrno>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <utility>

namespace {
constexpr std::string_view kClearLine = "\r\033[K";
} // namespace

Console::Console(std::FILE* out, std::FILE* err, bool outIsTerminal)
    : m_out{out}, m_err{err}, m_terminal(outIsTerminal) {}

int Console::Columns() const {
    if (!m_terminal) {
        return 0;
    }
    winsize size{};
    if (::ioctl(::fileno(m_out.file), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

void Console::SetOnPipeClosed(std::function<void()> onPipeClosed) {
    const std::lock_guard lock(m_mutex);
    m_onPipeClosed = std::move(onPipeClosed);
}

void Console::Out(std::string_view text) {
    {
        const std::lock_guard lock(m_mutex);
        ClearStatus();
        Write(m_out, text);
        Write(m_out, "\n");
        DrawStatus();
    }
    TellPipeClosed();
}

void Console::Note(std::string_view text) {
    {
        const std::lock_guard lock(m_mutex);
        ClearStatus();
        Write(m_err, text);
        Write(m_err, "\n");
        DrawStatus();
    }
    TellPipeClosed();
}

void Console::Err(std::string_view text) {
    {
        const std::lock_guard lock(m_mutex);
        ClearStatus();
        Write(m_err, "zel-update: ");
        Write(m_err, text);
        Write(m_err, "\n");
        DrawStatus();
    }
    TellPipeClosed();
}

void Console::Status(std::string_view text) {
    if (!m_terminal) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_status = text;
        m_statusShown = true;
        Write(m_out, kClearLine);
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
        m_status.clear();
    }
    TellPipeClosed();
}

void Console::Prompt(std::string_view text) {
    {
        const std::lock_guard lock(m_mutex);
        ClearStatus();
        // Where the user sees it, when standard output goes to a file or a pipe.
        Write(m_terminal ? m_out : m_err, text);
    }
    TellPipeClosed();
}

void Console::Write(Stream& stream, std::string_view text) {
    if (stream.gone) {
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream.file) != text.size() ||
        std::fflush(stream.file) != 0) {
        // A reader that went away or a terminal that hung up takes nothing more; what is
        // still buffered is dropped with it.
        stream.pipeClosed = errno == EPIPE;
        stream.gone = true;
        __fpurge(stream.file);
    }
}

void Console::ClearStatus() {
    if (m_statusShown) {
        Write(m_out, kClearLine);
    }
}

void Console::DrawStatus() {
    if (m_statusShown) {
        Write(m_out, m_status);
    }
}

void Console::TellPipeClosed() {
    std::function<void()> tell;
    int closed = 0;
    {
        const std::lock_guard lock(m_mutex);
        for (Stream* stream : {&m_out, &m_err}) {
            closed += std::exchange(stream->pipeClosed, false) ? 1 : 0;
        }
        tell = m_onPipeClosed;
    }
    for (; closed > 0 && tell; --closed) {
        tell();
    }
}
