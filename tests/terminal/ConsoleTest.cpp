// zel-update's output when its reader goes away: a pipe closed (EPIPE) or a terminal hung
// up (EIO). The run is told once per stream of a closed pipe, and nothing more is written
// to a stream that has gone.
#include "terminal/Console.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// A stream whose reader can go away: every write after that fails with `error`.
struct Sink {
    std::string text;
    bool gone = false;
    int error = EPIPE;
    int writesAfterGone = 0;

    static ssize_t Write(void* cookie, const char* data, size_t size) {
        auto* sink = static_cast<Sink*>(cookie);
        if (sink->gone) {
            ++sink->writesAfterGone;
            errno = sink->error;
            return -1;
        }
        sink->text.append(data, size);
        return static_cast<ssize_t>(size);
    }
    std::FILE* Open() {
        const cookie_io_functions_t io{nullptr, &Sink::Write, nullptr, nullptr};
        return ::fopencookie(this, "w", io);
    }
};

struct GoneCase {
    const char* why;
    int error;
    bool terminal;
    int told; // for the stream that went
};

TEST(Console, AStreamThatWentAwayIsToldOnceAndGetsNothingMore) {
    const GoneCase cases[] = {
        {"pipe closed", EPIPE, false, 1},
        {"pipe closed, on a terminal", EPIPE, true, 1},
        {"terminal hung up", EIO, true, 0},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.why);
        Sink out;
        Sink err;
        out.error = c.error;
        err.error = c.error;
        std::FILE* outFile = out.Open();
        std::FILE* errFile = err.Open();
        ASSERT_NE(outFile, nullptr);
        ASSERT_NE(errFile, nullptr);
        {
            Console console(outFile, errFile, c.terminal);
            int told = 0;
            console.SetOnPipeClosed([&told] { ++told; });
            console.Out("first");
            console.Status("[ ] 1/32");
            EXPECT_NE(out.text.find("first\n"), std::string::npos);

            out.gone = true;
            console.Status("[ ] 2/32");
            console.Out("second");
            console.EndStatus();
            console.Prompt("Update? ");
            EXPECT_EQ(told, c.told);
            EXPECT_LE(out.writesAfterGone, 1) << "written to after it went";
            const int tried = out.writesAfterGone;

            // The other stream still works, and is told apart.
            console.Err("still here");
            EXPECT_NE(err.text.find("zel-update: still here\n"), std::string::npos);
            err.gone = true;
            console.Note("gone too");
            console.Err("and again");
            EXPECT_EQ(told, 2 * c.told);
            EXPECT_EQ(out.writesAfterGone, tried);
            EXPECT_LE(err.writesAfterGone, 1);
        }
        // What a stream that went still held is not written at the end either.
        const int outTried = out.writesAfterGone;
        const int errTried = err.writesAfterGone;
        std::fclose(outFile);
        std::fclose(errFile);
        EXPECT_EQ(out.writesAfterGone, outTried);
        EXPECT_EQ(err.writesAfterGone, errTried);
    }
}

} // namespace
