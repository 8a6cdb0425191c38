#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zeltest {

// A child process whose stdout (and stderr, merged) the test reads line by line.
// The test's environment with `extra` (NAME=VALUE entries) set in it, replacing any of the
// same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra);

// The destructor kills the child if it still runs, so a failed test leaves nothing behind.
class Subprocess {
public:
    explicit Subprocess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnv = {});
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;
    Subprocess(Subprocess&&) = delete;
    Subprocess& operator=(Subprocess&&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // The next line of output, or nothing when none came within `timeout` or the
    // output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Reads lines until one satisfies `match`; returns it, or nothing on time-out/EOF.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout);
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Sends `signal` and waits for the exit; returns the wait status, or -1.
    int Stop(int signal = 15, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the child to end by itself; the wait status, or nothing on time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    bool FillBuffer(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_eof = false;
    std::vector<std::string> m_lines;
    std::optional<int> m_status;
};

} // namespace zeltest
