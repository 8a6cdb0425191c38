// zel-update's output when its reader goes away: a pipe closed (EPIPE) or a terminal hung
// up (EIO). The run is told once per stream of a closed pipe, and nothing more is written
// to a stream that has gone. On a terminal, messages wrapped at its width, and the status
// line fitted again when it is resized.
#include "terminal/Console.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QtGlobal>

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
            console.Status([](int) { return std::string("[ ] 1/32"); });
            EXPECT_NE(out.text.find("first\n"), std::string::npos);

            out.gone = true;
            console.Status([](int) { return std::string("[ ] 2/32"); });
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

// Both streams of a console on one pseudo-terminal, `columns` wide; what the console wrote
// there, byte for byte (no line-end translation).
class PseudoTerminal {
public:
    explicit PseudoTerminal(int columns) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, &size) != 0) {
            return;
        }
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, O_NONBLOCK);
        m_out = ::fdopen(::dup(m_slave), "w");
        m_err = ::fdopen(::dup(m_slave), "w");
    }
    ~PseudoTerminal() {
        for (std::FILE* file : {m_out, m_err}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        for (const int fd : {m_master, m_slave}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Q_DISABLE_COPY_MOVE(PseudoTerminal)

    bool Open() const { return m_out != nullptr && m_err != nullptr; }
    std::FILE* Out() const { return m_out; }
    std::FILE* Err() const { return m_err; }
    // As a terminal does when its window is resized (0: it says no width).
    void Resize(int columns) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        ::ioctl(m_master, TIOCSWINSZ, &size);
    }
    // What was written since the last read.
    std::string Read() const {
        std::string text;
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(m_master, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::FILE* m_out = nullptr;
    std::FILE* m_err = nullptr;
};

// A message is wrapped between words at the terminal's width, or at 80 columns where the
// terminal says no width; a line of data stays as it is, and nothing is wrapped for a
// file or a pipe.
TEST(ConsoleOnATerminal, AMessageIsWrappedAtItsWidthALineOfDataIsNot) {
    const std::string message = "The base unit was not found on this network.";
    const std::string data = "10.77.0.2        base unit   Ver.1.20  ztbr0";
    PseudoTerminal terminal(20);
    ASSERT_TRUE(terminal.Open());
    Console console(terminal.Out(), terminal.Err(), true);
    console.Message(message);
    EXPECT_EQ(terminal.Read(), "The base unit was\nnot found on this\nnetwork.\n");
    console.Err("sleep and shutdown are not held off");
    EXPECT_EQ(terminal.Read(), "zel-update: sleep\nand shutdown are not\nheld off\n");
    console.Note("ufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp");
    EXPECT_EQ(terminal.Read(), "ufw allow 12104/udp\nfirewall-cmd\n--add-port=12104/udp\n");
    console.Out(data);
    EXPECT_EQ(terminal.Read(), data + "\n");

    terminal.Resize(0);
    std::string words;
    for (int i = 0; i < 20; ++i) {
        words += "word" + std::to_string(i) + " ";
    }
    console.Message(words);
    EXPECT_EQ(terminal.Read(),
              "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 "
              "word12\nword13 word14 word15 word16 word17 word18 word19\n");

    Sink out;
    Sink err;
    std::FILE* outFile = out.Open();
    std::FILE* errFile = err.Open();
    ASSERT_NE(outFile, nullptr);
    ASSERT_NE(errFile, nullptr);
    {
        Console piped(outFile, errFile, false);
        piped.Message(message);
        piped.Err(words);
    }
    std::fclose(outFile);
    std::fclose(errFile);
    EXPECT_EQ(out.text, message + "\n");
    EXPECT_EQ(err.text, "zel-update: " + words + "\n");
}

// Resized, the terminal gets the status line fitted to its new width at once. Made
// narrower, it has wrapped the line drawn before over more rows: each is cleared, and the
// line is drawn again on the first.
TEST(ConsoleOnATerminal, AResizedTerminalGetsItsStatusLineFittedAgain) {
    PseudoTerminal terminal(80);
    ASSERT_TRUE(terminal.Open());
    Console console(terminal.Out(), terminal.Err(), true);
    console.Status([](int columns) { return std::string(columns * 3 / 4, '#'); });
    const std::string clear = "\r\033[K";
    const std::string up = "\033[A\033[K";
    EXPECT_EQ(terminal.Read(), clear + std::string(60, '#'));

    const struct {
        int columns;
        std::string written;
    } cases[] = {
        {40, clear + up + std::string(30, '#')},      // 60 columns take 2 rows of 40
        {20, clear + up + std::string(15, '#')},      // 30 take 2 of 20
        {14, clear + up + std::string(10, '#')},      // 15 take 2 of 14
        {132, clear + std::string(99, '#')},          // wider: one row, as before
        {33, clear + up + up + std::string(24, '#')}, // 99 fill 3 rows of 33
        {132, clear + std::string(99, '#')},
        {32, clear + up + up + up + std::string(24, '#')}, // and take 4 of 32
    };
    for (const auto& c : cases) {
        terminal.Resize(c.columns);
        console.Resized();
        EXPECT_EQ(terminal.Read(), c.written) << c.columns;
    }
    // Resized before the next line is written, and not yet told: the line above it is
    // written over what the terminal wrapped all the same.
    terminal.Resize(20);
    console.Note("note");
    EXPECT_EQ(terminal.Read(), clear + up + "note\n" + std::string(15, '#'));
    console.EndStatus();
    EXPECT_EQ(terminal.Read(), "\n");
    console.Resized();
    EXPECT_EQ(terminal.Read(), "");
}

} // namespace
