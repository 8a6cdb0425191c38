#pragma once

#include <cstdint>
#include <string_view>

namespace http {

// The head of a unit's answer, judged line by line as libcurl hands the lines over.
// libcurl takes a head that was cut short, or a status line it can only guess at, for an
// answer; the unit has given its word only once a status line "HTTP/1.x NNN" and then the
// blank line that ends its head have come. Interim (1xx) heads before it are passed over.
class AnswerHead {
public:
    enum class State {
        Reading,  // no final head yet
        Complete, // a final head has ended: Status() holds its status
        Garbled,  // a line that no head may hold where a status line belongs
    };

    // One line with its line end (CRLF or LF). Once the head is complete or garbled,
    // further lines change nothing.
    State Feed(std::string_view line);
    State Current() const { return m_state; }
    // The final head's status; 0 until the head is complete.
    std::uint32_t Status() const { return m_state == State::Complete ? m_status : 0; }
    // Whether any line of an answer came.
    bool Begun() const { return m_begun; }

    // The status of "HTTP/1.x NNN", alone or followed by a space and a reason (no line
    // end); 0 for anything else.
    static std::uint32_t ParseStatusLine(std::string_view line);

private:
    State m_state = State::Reading;
    std::uint32_t m_status = 0; // of the head being read
    bool m_inHead = false;      // its status line has come
    bool m_begun = false;
};

} // namespace http
