#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <QtGlobal>

namespace zeltest {

// The test's environment with `extra` (NAME=VALUE entries) set in it, replacing any of the
// same names; an entry NAME alone unsets it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra);

// A program the test starts, and what it writes. The destructor kills the child if it
// still runs, so a failed test leaves nothing behind.
class Subprocess {
public:
    enum class Output {
        Merged,   // standard output and standard error in one pipe; standard input the test's
        Apart,    // standard output and standard error apart; standard input /dev/null
        Terminal, // all three on one pseudo-terminal, which Out() reads
    };
    struct Options {
        std::vector<std::string> env; // NAME=VALUE, set in the test's environment; NAME: unset
        Output output = Output::Merged;
        // Apart: standard output starts as a full pipe, so the program's first write to it
        // blocks until the test reads. What filled it is not part of Out().
        bool fullOutput = false;
    };

    explicit Subprocess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnv = {});
    Subprocess(const std::vector<std::string>& argv, const Options& options);
    ~Subprocess();
    Q_DISABLE_COPY_MOVE(Subprocess)

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Standard output (Merged: with standard error) line by line. The next line, or
    // nothing when none came within `timeout` or the output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Reads lines until one satisfies `match`; returns it, or nothing on time-out/EOF.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout);
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Reads until standard output (or the terminal) holds `text`; false on time-out or end.
    bool WaitForOut(const std::string& text, std::chrono::milliseconds timeout);
    bool WaitForErr(const std::string& text, std::chrono::milliseconds timeout);
    // What was read so far, whole.
    const std::string& Out() const { return m_out.text; }
    const std::string& Err() const { return m_err.text; }

    // Waits for the child to end by itself: its wait status, -1 when it never started, or
    // nothing on time-out. Everything it wrote has been read once it ended.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // The same as a shell gives it: the exit status, 128 + N for a child that signal N
    // ended.
    std::optional<int> ExitStatus(std::chrono::milliseconds timeout);
    bool Running() { return !Wait(std::chrono::milliseconds(0)); }

    // Sends `signal` and waits for the exit; returns the wait status, or -1.
    int Stop(int signal = SIGTERM, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void Signal(int signal) const;
    // Whether the child is stopped (SIGSTOP, SIGTSTP) within `timeout`, as /proc says.
    bool Stopped(std::chrono::milliseconds timeout) const;
    // Closes the test's end of standard output, as a reader that has read enough does.
    void CloseOut();
    // Types on the terminal.
    void Type(const std::string& input) const;

private:
    struct Stream {
        int fd = -1;
        std::string text;
        bool ended = false;
        std::size_t skip = 0; // bytes still to drop: the test's own filling
    };
    void Spawn(const std::vector<std::string>& argv, const Options& options);
    // Reads what is there within `timeout`; false when nothing came.
    bool Pump(std::chrono::milliseconds timeout);
    bool WaitFor(const Stream& stream, const std::string& text, std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    Stream m_out;
    Stream m_err;
    std::size_t m_lineStart = 0; // where in m_out.text the next unread line begins
    std::vector<std::string> m_lines;
    std::optional<int> m_status;
};

// zel-update (ZEL_UPDATE) with `args`.
std::vector<std::string> UpdateCommand(const std::vector<std::string>& args);

// The process that holds the updater's single-instance lock (in this network namespace),
// if any.
std::optional<pid_t> UpdaterLockHolder();

} // namespace zeltest
