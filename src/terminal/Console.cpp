#include "terminal/Console.h"

namespace {
constexpr std::string_view kClearLine = "\r\033[K";
} // namespace

Console::Console(std::FILE* out, std::FILE* err, bool outIsTerminal)
    : m_out(out), m_err(err), m_bTerminal(outIsTerminal) {}

void Console::Out(std::string_view text) {
    const std::lock_guard lock(m_mutex);
    ClearStatus();
    Write(m_out, text);
    Write(m_out, "\n");
    DrawStatus();
}

void Console::Note(std::string_view text) {
    const std::lock_guard lock(m_mutex);
    ClearStatus();
    Write(m_err, text);
    Write(m_err, "\n");
    DrawStatus();
}

void Console::Err(std::string_view text) {
    const std::lock_guard lock(m_mutex);
    ClearStatus();
    Write(m_err, "zel-update: ");
    Write(m_err, text);
    Write(m_err, "\n");
    DrawStatus();
}

void Console::Status(std::string_view text) {
    if (!m_bTerminal) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_status = text;
    m_bStatusShown = true;
    Write(m_out, kClearLine);
    DrawStatus();
}

void Console::EndStatus() {
    const std::lock_guard lock(m_mutex);
    if (m_bStatusShown) {
        Write(m_out, "\n");
    }
    m_bStatusShown = false;
    m_status.clear();
}

void Console::Prompt(std::string_view text) {
    const std::lock_guard lock(m_mutex);
    ClearStatus();
    // Where the user sees it, when standard output goes to a file or a pipe.
    Write(m_bTerminal ? m_out : m_err, text);
}

void Console::Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void Console::ClearStatus() {
    if (m_bStatusShown) {
        Write(m_out, kClearLine);
    }
}

void Console::DrawStatus() {
    if (m_bStatusShown) {
        Write(m_out, m_status);
    }
}
