#pragma once

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

// The simulated unit's log: one line per event on stdout, flushed at once, so a test
// can wait for a line and read it. A line is the event's name and then key=value fields,
// separated by single spaces; values hold no spaces.
class SimLog {
public:
    using Field = std::pair<std::string_view, std::string>;

    explicit SimLog(std::FILE* out) : m_out(out) {}

    // Any thread.
    void Event(std::string_view name, std::initializer_list<Field> fields = {});
    // A line already in that form, without its line end.
    void Line(std::string_view line);

private:
    std::mutex m_mutex;
    std::FILE* m_out;
};
