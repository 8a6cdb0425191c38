/*
 * Starts a child program with its output on pipes or a pseudo-terminal, and collects what it
 * writes while waiting for a line, a text or the exit. Spawn sets up the descriptors, and Pump
 * alone reads them, appending to the two Stream buffers that the waiting methods search. Waiting
 * for the exit pumps as well, and the reaped status stays in m_status, after which no signal goes
 * to that pid. Functions beside the class build a child's environment and command line, and find
 * through /proc which process holds the updater's socket.
 */
#include "support/Subprocess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds toward zero, so a last 0.6 ms counts as 0, which the callers take as the deadline
// reached.
std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Writes into the pipe until it takes no more; how much. The pipe blocks again after.
std::size_t Fill(int fd) {
    // O_NONBLOCK belongs to the open pipe, not to one descriptor, so the child would share it.
    // Putting the saved flags back makes its writes block instead of failing with EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t filled = 0;
    const std::string chunk(4096, '.');
    for (;;) {
        const ssize_t n = ::write(fd, chunk.data(), chunk.size());
        if (n <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    ::fcntl(fd, F_SETFL, flags);
    return filled;
}

} // namespace

// With A=0, B=2 and C=3 in the test's environment and `extra` holding A=1 and B, the loop keeps
// only C=3 and the copy then adds A=1.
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
    // A name alone unsets it.
    std::ranges::copy_if(extra, std::back_inserter(env),
                         [](const std::string& x) { return x.find('=') != std::string::npos; });
    return env;
}

Subprocess::Subprocess(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extraEnv) {
    Spawn(argv, Options{extraEnv});
}

Subprocess::Subprocess(const std::vector<std::string>& argv, const Options& options) {
    Spawn(argv, options);
}

// Leaves m_pid at -1 when the descriptors or the program cannot be had. `argv` must hold at least
// the program's name.
void Subprocess::Spawn(const std::vector<std::string>& argv, const Options& options) {
    m_err.ended = true; // unless it has a pipe of its own
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The test has to close its copies of these once the child is started: while one stays open
    // for writing, reading the pipe never reports its end.
    std::vector<int> childEnds;
    bool ready = false;
    if (options.output == Output::Terminal) {
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) == 0) {
            ::fcntl(master, F_SETFD, FD_CLOEXEC);
            ::fcntl(slave, F_SETFD, FD_CLOEXEC);
            for (const int fd : {0, 1, 2}) {
                posix_spawn_file_actions_adddup2(&actions, slave, fd);
            }
            m_out.fd = master;
            childEnds = {slave};
            ready = true;
        }
    } else if (options.output == Output::Apart) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) == 0) {
            if (::pipe2(err, O_CLOEXEC) == 0) {
                if (options.fullOutput) {
                    m_out.skip = Fill(out[1]);
                }
                posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
                posix_spawn_file_actions_adddup2(&actions, out[1], 1);
                posix_spawn_file_actions_adddup2(&actions, err[1], 2);
                m_err.fd = err[0];
                m_err.ended = false;
                childEnds = {err[1]};
                ready = true;
            }
            // Outside the inner check, so that both ends of the first pipe still get closed when
            // the second could not be made.
            m_out.fd = out[0];
            childEnds.push_back(out[1]);
        }
    } else {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
            m_out.fd = fds[0];
            childEnds = {fds[1]};
            ready = true;
        }
    }
    if (ready) {
        std::vector<std::string> args = argv;
        std::vector<std::string> env = EnvironmentWith(options.env);
        const std::vector<char*> argp = Pointers(args);
        const std::vector<char*> envp = Pointers(env);
        pid_t pid = -1;
        if (::posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
            m_pid = pid;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    for (const int fd : childEnds) {
        ::close(fd);
    }
}

Subprocess::~Subprocess() {
    if (m_pid > 0 && !m_status) {
        Stop(SIGKILL);
    }
    for (const int fd : {m_out.fd, m_err.fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Does one poll and at most one read of 4096 bytes per stream, so callers loop. False can mean a
// time-out, an interrupted poll or the end of a stream; callers check `ended` or their own
// deadline to tell. With both streams ended it returns at once, without waiting.
bool Subprocess::Pump(std::chrono::milliseconds timeout) {
    if ((m_out.ended || m_out.fd < 0) && m_err.ended) {
        return false;
    }
    // poll passes over a negative descriptor, so an ended stream cannot keep waking it.
    pollfd fds[2] = {{m_out.ended ? -1 : m_out.fd, POLLIN, 0},
                     {m_err.ended ? -1 : m_err.fd, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(std::max<long long>(timeout.count(), 0))) <= 0) {
        return false;
    }
    bool read = false;
    for (int i = 0; i < 2; ++i) {
        Stream& stream = i == 0 ? m_out : m_err;
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::read(stream.fd, chunk, sizeof chunk);
        if (n > 0) {
            // With 100 bytes still to skip and 150 read, 100 are dropped and 50 reach the text. A
            // chunk dropped whole still counts as read.
            const auto dropped = std::min(stream.skip, static_cast<std::size_t>(n));
            stream.skip -= dropped;
            stream.text.append(chunk + dropped, static_cast<std::size_t>(n) - dropped);
            read = true;
        } else if (n == 0 || errno != EINTR) {
            // A pseudo-terminal whose other side is closed reads as EIO.
            stream.ended = true;
        }
    }
    return read;
}

// m_lineStart moves only past a line that is handed out, so after a time-out a half-written line
// stays for the next call. Output of "a\nbc" gives "a", then "bc" only once the stream has ended,
// then nothing.
std::optional<std::string> Subprocess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto nl = m_out.text.find('\n', m_lineStart); nl != std::string::npos) {
            m_lines.push_back(m_out.text.substr(m_lineStart, nl - m_lineStart));
            m_lineStart = nl + 1;
            return m_lines.back();
        }
        const auto left = Left(deadline);
        if (left.count() <= 0 || (!Pump(left) && (m_out.ended || Clock::now() >= deadline))) {
            if (m_out.ended && m_lineStart < m_out.text.size()) {
                m_lines.push_back(m_out.text.substr(m_lineStart));
                m_lineStart = m_out.text.size();
                return m_lines.back();
            }
            return std::nullopt;
        }
    }
}

// One deadline covers all the lines, each ReadLine getting what is left of it. Lines that do not
// match are used up, though Lines() keeps them.
std::optional<std::string>
Subprocess::WaitForLine(const std::function<bool(const std::string&)>& match,
                        std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = Left(deadline);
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

// Searches everything read since the start, so text that came before the call counts, and
// ReadLine's place does not move. Unless the output is Apart, m_err has ended from the beginning
// and waiting on it fails at once.
bool Subprocess::WaitFor(const Stream& stream, const std::string& text,
                         std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (stream.text.find(text) == std::string::npos) {
        const auto left = Left(deadline);
        if (left.count() <= 0 || stream.ended) {
            return stream.text.find(text) != std::string::npos;
        }
        Pump(std::min(left, std::chrono::milliseconds(20)));
    }
    return true;
}

bool Subprocess::WaitForOut(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor(m_out, text, timeout);
}

bool Subprocess::WaitForErr(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor(m_err, text, timeout);
}

// Tries waitpid without blocking and reads output between tries. After the exit it reads on until
// 50 ms bring nothing or both streams have ended, so a grandchild that silently keeps a pipe open
// cannot hold it up. Later calls use the stored m_status, since a child can be reaped only once.
std::optional<int> Subprocess::Wait(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        return -1;
    }
    const auto deadline = Clock::now() + timeout;
    while (!m_status) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_status = status;
        } else if (r < 0 && errno != EINTR) {
            m_status = -1;
        } else if (Clock::now() >= deadline) {
            Pump(std::chrono::milliseconds(0));
            return std::nullopt;
        } else if (!Pump(std::chrono::milliseconds(5))) {
            // Output is drained meanwhile, so the child never blocks on a full pipe.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Whatever is still in the pipes or the terminal.
    while (Pump(std::chrono::milliseconds(50))) {
    }
    return m_status;
}

// An exit with 3 gives 3, and death by SIGKILL (9) gives 137. A time-out and -1 pass through, as
// neither is a wait status to decode.
std::optional<int> Subprocess::ExitStatus(std::chrono::milliseconds timeout) {
    const std::optional<int> status = Wait(timeout);
    if (!status || *status < 0) {
        return status;
    }
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

// A child that outlasts `timeout` gets SIGKILL, which it cannot catch. One already reaped gets no
// signal, as its pid may belong to another process by then.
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

void Subprocess::Signal(int signal) const {
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, signal);
    }
}

// Looks at least once, even with a timeout of 0. In "7 (a) b) T 1" the last ')' is at index 7 and
// the state at 9. A process that is gone gives an empty line and no match.
bool Subprocess::Stopped(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "PID (NAME) STATE ...": the name may hold anything, the state follows its last ')'.
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The -1 keeps the destructor from closing the same number again, and `ended` takes the stream out
// of Pump. Text already read stays available.
void Subprocess::CloseOut() {
    if (m_out.fd >= 0) {
        ::close(m_out.fd);
        m_out.fd = -1;
    }
    m_out.ended = true;
}

// Needs Output::Terminal, where m_out.fd is the master side and takes input too; otherwise it is
// the read end of a pipe.
void Subprocess::Type(const std::string& input) const {
    [[maybe_unused]] const ssize_t n = ::write(m_out.fd, input.data(), input.size());
}

std::vector<std::string> UpdateCommand(const std::vector<std::string>& args) {
    const char* program = std::getenv("ZEL_UPDATE");
    std::vector<std::string> argv{program != nullptr ? program : "zel-update"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::optional<pid_t> UpdaterLockHolder() {
    // Read from the kernel's lists rather than tried: a test that took the lock for a moment
    // could turn away the very program it waits for. First this namespace's listening
    // socket of that name (__SO_ACCEPTCON, 0x10000), by its inode.
    std::ifstream sockets("/proc/net/unix");
    std::string line;
    std::getline(sockets, line); // the header
    std::string inode;
    while (inode.empty() && std::getline(sockets, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string refs;
        std::string protocol;
        unsigned long flags = 0;
        std::string type;
        std::string state;
        std::string number;
        std::string path;
        // The flags column is hexadecimal without a prefix, so "00010000" has to be read with
        // std::hex to match 0x10000. A leading '@' marks a name in the abstract socket namespace.
        fields >> slot >> refs >> protocol >> std::hex >> flags >> type >> state >> number >> path;
        if (path == "@ZELUpdater" && (flags & 0x10000) != 0) {
            inode = number;
        }
    }
    if (inode.empty()) {
        return std::nullopt;
    }
    // Then the process with a descriptor of it. Processes come and go meanwhile: an entry
    // that cannot be read is passed over.
    const std::string socket = "socket:[" + inode + "]";
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string pid = process->path().filename();
        // /proc also lists entries such as self and net. Only names made of digits are processes,
        // and stol below relies on that.
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code unreadable;
        for (fs::directory_iterator fd(process->path() / "fd", unreadable);
             !unreadable && fd != end; fd.increment(unreadable)) {
            if (fs::read_symlink(fd->path(), unreadable) == socket) {
                return static_cast<pid_t>(std::stol(pid));
            }
            // The loop stops on an error still set, so one descriptor closed between listing and
            // reading would otherwise end the search of this process.
            unreadable.clear();
        }
    }
    return std::nullopt;
}

} // namespace zeltest
