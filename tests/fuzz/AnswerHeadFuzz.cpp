// The HTTP client's judgement of an answer's head, fed line by line as libcurl hands the
// lines over: every whole line, then what is left without a line end, which libcurl never
// hands over and which therefore may never make a head whole. Beyond not crashing, the
// head is complete exactly when the answer holds interim (1xx) heads, if any, and then a
// status line "HTTP/1.x NNN" and the blank line that ends its head; the status is then
// the final head's, and 0 otherwise.
#include "Require.h"
#include "http/AnswerHead.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

namespace {

using http::AnswerHead;
using State = AnswerHead::State;

// The status of a status line (without its line end) as the format gives it; 0 for none.
std::uint32_t ExpectedStatus(std::string_view line) {
    static const std::regex kStatusLine(R"(HTTP/1\.[0-9] ([1-9][0-9][0-9])( [\s\S]*)?)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(line.begin(), line.end(), match, kStatusLine)) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::stoul(match[1].str()));
}

std::string_view WithoutLineEnd(std::string_view line) {
    line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    AnswerHead head;
    State expected = State::Reading;
    std::uint32_t status = 0;
    bool statusLineDue = true;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view piece =
            input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
        input.remove_prefix(piece.size());
        const State before = head.Current();
        const State after = head.Feed(piece);
        Require(head.Begun());
        Require(after == head.Current());
        if (before != State::Reading) {
            Require(after == before); // a judged head stays judged
            continue;
        }
        if (!piece.ends_with('\n')) {
            expected = State::Garbled;
        } else if (const std::string_view line = WithoutLineEnd(piece); statusLineDue) {
            status = ExpectedStatus(line);
            Require(AnswerHead::ParseStatusLine(line) == status);
            statusLineDue = status == 0;
            expected = status == 0 ? State::Garbled : State::Reading;
        } else if (line.empty()) {
            statusLineDue = status < 200;
            expected = status >= 200 ? State::Complete : State::Reading;
        }
        Require(after == expected);
    }
    Require(head.Current() == expected);
    Require(head.Status() == (expected == State::Complete ? status : 0));
    Require(head.Status() == 0 || (head.Status() >= 200 && head.Status() <= 999));
    return 0;
}
