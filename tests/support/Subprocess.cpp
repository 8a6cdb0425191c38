#include "support/Subprocess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeltest {

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    // A child takes the first of two same-named entries, so each one of `extra` replaces
    // the test's own rather than following it.
    const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (std::ranges::none_of(extra,
                                 [&](const std::string& x) { return name(x) == name(entry); })) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

using Clock = std::chrono::steady_clock;

Subprocess::Subprocess(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extraEnv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> envStrings = EnvironmentWith(extraEnv);
    std::vector<char*> env;
    env.reserve(envStrings.size() + 1);
    for (std::string& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);

    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) {
        m_pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_out = fds[0];
}

Subprocess::~Subprocess() {
    if (m_pid > 0 && !m_status) {
        Stop(SIGKILL);
    }
    if (m_out >= 0) {
        ::close(m_out);
    }
}

bool Subprocess::FillBuffer(std::chrono::milliseconds timeout) {
    if (m_eof || m_out < 0) {
        return false;
    }
    pollfd p{m_out, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = ::read(m_out, chunk, sizeof chunk);
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> Subprocess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            m_lines.push_back(line);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || (!FillBuffer(left) && (m_eof || Clock::now() >= deadline))) {
            if (m_eof && !m_buffer.empty()) {
                std::string line = std::move(m_buffer);
                m_buffer.clear();
                m_lines.push_back(line);
                return line;
            }
            return std::nullopt;
        }
    }
}

std::optional<std::string>
Subprocess::WaitForLine(const std::function<bool(const std::string&)>& match,
                        std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        auto line = ReadLine(left);
        if (!line) {
            return std::nullopt;
        }
        if (match(*line)) {
            return line;
        }
    }
}

std::optional<int> Subprocess::Wait(std::chrono::milliseconds timeout) {
    if (m_status || m_pid <= 0) {
        return m_status;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_status = status;
            return m_status;
        }
        if (r < 0 && errno != EINTR) {
            m_status = -1;
            return m_status;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        // Drain output meanwhile so the child never blocks on a full pipe.
        if (!FillBuffer(std::chrono::milliseconds(10))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

int Subprocess::Stop(int signal, std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        return -1;
    }
    if (!m_status) {
        ::kill(m_pid, signal);
        if (!Wait(timeout)) {
            ::kill(m_pid, SIGKILL);
            Wait(std::chrono::seconds(5));
        }
    }
    return m_status.value_or(-1);
}

} // namespace zeltest
