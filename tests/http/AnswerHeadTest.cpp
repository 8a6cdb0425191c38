// What counts as the unit's answer: a status line "HTTP/1.x NNN" and then the blank line
// that ends its head. libcurl takes several of the lines below for a status of 200.
#include "http/AnswerHead.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using http::AnswerHead;
using State = AnswerHead::State;

// Calls the static parser directly, so no head state is involved. A refused line gives 0, never a
// number salvaged from it: "HTTP/1.0 099 Low" must not yield 99, nor "HTTP/1.0 1000 OK" yield 100.
TEST(AnswerHead, OnlyHttpOneWithAThreeDigitStatusIsAStatusLine) {
    const struct {
        const char* line;
        std::uint32_t status;
    } cases[] = {
        {"HTTP/1.0 200 OK", 200},    {"HTTP/1.1 204 No Content", 204},
        {"HTTP/1.0 500 ", 500},      {"HTTP/1.0 404", 404},      // no reason at all
        {"HTTP/1.9 302 Found", 302}, {"HTTP/1.0 200 OK\r", 200}, // the reason is not judged
        {"HTTP/x.x 200 OK", 0},      {"HTTP/1.O 200 OK", 0},
        {"HTTP/1.0 200OK", 0},       {"HTTP/1.0  200 OK", 0},
        {"HTTP/1.0\t200 OK", 0},     {"http/1.0 200 OK", 0},
        {" HTTP/1.0 200 OK", 0},     {"HTTP/1.0 2OO OK", 0},
        {"HTTP/1.0 099 Low", 0},     {"HTTP/1.0 1000 OK", 0},
        {"HTTP/1.0 20", 0},          {"HTTP/1.10 200 OK", 0},
        {"HTTP/2 200", 0},           {"HTTP 200 OK", 0},
        {"ZEL UNIT READY", 0},       {"", 0},
    };
    for (const auto& c : cases) {
        // The quotes make an empty line or a leading space visible in a failure message.
        EXPECT_EQ(AnswerHead::ParseStatusLine(c.line), c.status) << '"' << c.line << '"';
    }
}

// Feeds each case line by line and checks where the head ends up. A 100 head does not settle the
// answer: after its blank line the state is Reading again with status 0, and the next line must be
// a new status line, so "junk" there is Garbled.
TEST(AnswerHead, AHeadCountsOnlyOnceItsBlankLineHasCome) {
    const struct {
        const char* name;
        // One element per Feed call, its line end included; the case without one expects Garbled.
        std::vector<std::string> lines;
        State state;
        // Stays 0 until the state is Complete, even when a good status line has already been fed.
        std::uint32_t status;
    } cases[] = {
        {"whole", {"HTTP/1.0 200 OK\r\n", "Content-Length: 0\r\n", "\r\n"}, State::Complete, 200},
        {"bare line feeds", {"HTTP/1.0 204 No Content\n", "\n"}, State::Complete, 204},
        {"refusal", {"HTTP/1.0 500 Internal Server Error\r\n", "\r\n"}, State::Complete, 500},
        {"status line alone", {"HTTP/1.0 200 OK\r\n"}, State::Reading, 0},
        {"cut after a header", {"HTTP/1.0 200 OK\r\n", "Content-Length: 0\r\n"}, State::Reading, 0},
        {"interim, then final",
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "\r\n"},
         State::Complete,
         200},
        {"interim alone", {"HTTP/1.1 100 Continue\r\n", "\r\n"}, State::Reading, 0},
        {"interim, then junk",
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "junk\r\n"},
         State::Garbled,
         0},
        {"garbled status line", {"HTTP/x.x 200 OK\r\n", "\r\n"}, State::Garbled, 0},
        {"blank first", {"\r\n"}, State::Garbled, 0},
        {"no line end", {"HTTP/1.0 200 OK"}, State::Garbled, 0},
        {"lines after the end change nothing",
         {"HTTP/1.0 200 OK\r\n", "\r\n", "HTTP/x\r\n"},
         State::Complete,
         200},
    };
    for (const auto& c : cases) {
        // A fresh head per case, because Complete and Garbled both outlast further lines.
        AnswerHead head;
        EXPECT_FALSE(head.Begun()) << c.name;
        State state = State::Reading;
        for (const std::string& line : c.lines) {
            // Only the last return value is kept, and it must agree with Current().
            state = head.Feed(line);
        }
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_EQ(head.Current(), c.state) << c.name;
        EXPECT_EQ(head.Status(), c.status) << c.name;
        // One fed line is enough to count as begun, even a garbled or blank one.
        EXPECT_TRUE(head.Begun()) << c.name;
    }
}

} // namespace
