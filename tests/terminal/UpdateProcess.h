#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zeltest {

// zel-update as a user runs it, for the tests: its standard output and standard error
// read apart with standard input from /dev/null (no terminal), or all three on one
// pseudo-terminal. Killed when destroyed, if it still runs.
class UpdateProcess {
public:
    struct Options {
        std::vector<std::string> env; // NAME=VALUE, added to the test's environment
        bool terminal = false;
        // Standard output starts as a full pipe: the program's first write to it blocks
        // until the test reads. What filled it is not part of Out().
        bool fullOutput = false;
    };

    explicit UpdateProcess(const std::vector<std::string>& args, const Options& options);
    explicit UpdateProcess(const std::vector<std::string>& args) : UpdateProcess(args, Options{}) {}
    ~UpdateProcess();
    UpdateProcess(const UpdateProcess&) = delete;
    UpdateProcess& operator=(const UpdateProcess&) = delete;
    UpdateProcess(UpdateProcess&&) = delete;
    UpdateProcess& operator=(UpdateProcess&&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // The exit status, 128 + the signal's number for a killed process, or nothing when it
    // still runs after `timeout`. Everything it wrote has been read once this returns.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    bool Running() { return !Wait(std::chrono::milliseconds(0)); }

    // Reads until standard output (or the terminal) holds `text`; false on time-out or end.
    bool WaitForOut(const std::string& text, std::chrono::milliseconds timeout);
    bool WaitForErr(const std::string& text, std::chrono::milliseconds timeout);
    // What was read so far.
    const std::string& Out() const { return m_out.text; }
    const std::string& Err() const { return m_err.text; }

    void Signal(int signal) const;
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
    // Reads what is there within `timeout`; false when nothing came.
    bool Pump(std::chrono::milliseconds timeout);
    bool WaitFor(const Stream& stream, const std::string& text, std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    Stream m_out;
    Stream m_err;
    std::optional<int> m_status;
};

// The process that holds the updater's single-instance lock in `runtimeDir`, if any.
std::optional<pid_t> UpdaterLockHolder(const std::string& runtimeDir);

} // namespace zeltest
