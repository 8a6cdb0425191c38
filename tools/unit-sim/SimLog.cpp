/*
 * Builds an event's line in memory and passes it to Line, which writes it out under the lock.
 */
#include "SimLog.h"

void SimLog::Event(std::string_view name, std::initializer_list<Field> fields) {
    std::string line(name);
    for (const auto& [key, value] : fields) {
        line += ' ';
        line += key;
        line += '=';
        // Keep one field one word, whatever the value holds.
        for (const char c : value) {
            line += (c == ' ' || c == '\n' || c == '\r' || c == '\t') ? '_' : c;
        }
    }
    Line(line);
}

void SimLog::Line(std::string_view line) {
    // Held until after the flush, so that lines from several threads do not mix.
    const std::lock_guard lock(m_mutex);
    std::fwrite(line.data(), 1, line.size(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}
