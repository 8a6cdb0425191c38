#include "http/AnswerHead.h"

namespace http {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::uint32_t AnswerHead::ParseStatusLine(std::string_view line) {
    constexpr std::string_view kVersion = "HTTP/1.";
    if (!line.starts_with(kVersion)) {
        return 0;
    }
    line.remove_prefix(kVersion.size());
    // "x NNN": the minor version, one space, three digits, the first not 0.
    constexpr std::size_t kCodeEnd = 5;
    if (line.size() < kCodeEnd || !IsDigit(line[0]) || line[1] != ' ' || line[2] < '1' ||
        line[2] > '9' || !IsDigit(line[3]) || !IsDigit(line[4])) {
        return 0;
    }
    if (line.size() > kCodeEnd && line[kCodeEnd] != ' ') {
        return 0;
    }
    return static_cast<std::uint32_t>((line[2] - '0') * 100 + (line[3] - '0') * 10 +
                                      (line[4] - '0'));
}

AnswerHead::State AnswerHead::Feed(std::string_view line) {
    if (m_state != State::Reading) {
        return m_state;
    }
    m_begun = true;
    if (!line.ends_with('\n')) {
        // Not a whole line: no head can be judged from it.
        m_state = State::Garbled;
        return m_state;
    }
    line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    if (!m_inHead) {
        m_status = ParseStatusLine(line);
        m_inHead = m_status != 0;
        if (!m_inHead) {
            m_state = State::Garbled;
        }
        return m_state;
    }
    if (line.empty()) {
        if (m_status >= 200) {
            m_state = State::Complete;
        } else {
            m_inHead = false; // an interim head; the final one follows
        }
    }
    return m_state;
}

} // namespace http
