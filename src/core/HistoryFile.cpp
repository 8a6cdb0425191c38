#include "core/HistoryFile.h"

#include "core/HistoryReader.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kTrimName = "history.jsonl.new";
constexpr std::size_t kLinesPerAttempt = 4; // three parts, and room for damaged lines
constexpr off_t kBytesPerAttempt = 4096;    // its three parts take well under 1 KiB
constexpr std::size_t kReadPiece = std::size_t{64} * 1024;
constexpr int kReopenAttempts = 100;

using Kind = HistoryProblem::Kind;
using platform::UniqueFd;

HistoryProblem Failure(const std::string& path, int error) {
    return HistoryProblem::Failure(path, error);
}

int Flock(int fd, int operation) {
    int rc = 0;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Every missing directory above `path`, each private to the user as XDG asks.
void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

// The directory, opened without following a link in its last step and checked to be the
// user's. `missing` is set, with no error, when it does not exist and `create` is false.
HistoryProblem OpenDirectory(const std::string& path, bool create, UniqueFd& dir, bool& missing) {
    missing = false;
    if (path.empty() || path.front() != '/') {
        return HistoryProblem::Of(Kind::NoPlace, path);
    }
    if (create) {
        MakeParents(path);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return Failure(path, errno);
        }
    }
    dir.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.Valid()) {
        if (errno == ENOENT && !create) {
            missing = true;
            return {};
        }
        const int error = errno;
        struct stat link {};
        return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
                   ? HistoryProblem::Of(Kind::SymbolicLink, path)
                   : Failure(path, error);
    }
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) {
        return Failure(path, errno);
    }
    if (st.st_uid != ::geteuid()) {
        return HistoryProblem::Of(Kind::OtherUser, path);
    }
    return {};
}

// The history file under `dir`, locked with `lock` (LOCK_EX or LOCK_SH). It is opened
// without waiting: opening a FIFO for reading would wait for a writer for ever. A writer
// that trimmed it may have replaced it while this waited for the lock: then the lock is on
// a file that has gone, and the one now under the name is opened instead.
HistoryProblem OpenLocked(int dir, const std::string& path, bool write, int lock, UniqueFd& file,
                          bool& created, bool& missing) {
    created = false;
    missing = false;
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        const int flags =
            (write ? O_RDWR | O_APPEND : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
        file.Reset(::openat(dir, HistoryFile::kFileName, flags));
        if (!file.Valid() && errno == ENOENT && write) {
            file.Reset(::openat(dir, HistoryFile::kFileName, flags | O_CREAT | O_EXCL, 0600));
            created = file.Valid();
            if (!file.Valid() && errno == EEXIST) {
                continue; // another writer made it meanwhile
            }
        }
        if (!file.Valid()) {
            if (errno == ENOENT && !write) {
                missing = true;
                return {};
            }
            if (errno == ELOOP) {
                return HistoryProblem::Of(Kind::SymbolicLink, path);
            }
            return errno == EISDIR ? HistoryProblem::Of(Kind::NotRegularFile, path)
                                   : Failure(path, errno);
        }
        struct stat held {};
        if (::fstat(file.Get(), &held) != 0) {
            return Failure(path, errno);
        }
        if (!S_ISREG(held.st_mode)) {
            return HistoryProblem::Of(Kind::NotRegularFile, path);
        }
        if (held.st_uid != ::geteuid()) {
            return HistoryProblem::Of(Kind::OtherUser, path);
        }
        // A regular file never waits; the flag only had to keep the open from it.
        if (::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK) != 0 ||
            Flock(file.Get(), lock) != 0) {
            return Failure(path, errno);
        }
        struct stat named {};
        if (::fstatat(dir, HistoryFile::kFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            return {};
        }
    }
    return HistoryProblem::Of(Kind::ReplacedTooOften, path);
}

// The whole file, line by line, into `reader`; `size` gets how many bytes it holds.
HistoryProblem ReadLines(int fd, const std::string& path, HistoryReader& reader, off_t& size) {
    std::array<char, kReadPiece> piece{};
    size = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failure(path, errno);
        }
        if (n == 0) {
            return {};
        }
        reader.Feed(std::span(piece.data(), static_cast<std::size_t>(n)));
        size += n;
    }
}

HistoryProblem WriteAll(int fd, const QByteArray& bytes, const std::string& path) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Failure(path, n < 0 ? errno : EIO);
        }
        done += n;
    }
    return ::fsync(fd) == 0 ? HistoryProblem() : Failure(path, errno);
}

// Rewrites the history with the last `kept` - 1 of `attempts`, one line each, to a new file
// that replaces it; `file` is then the new one, locked. The new file is locked before it
// takes the name, so that no other writer appends to it before this one has; the lock on
// the old one keeps other writers out meanwhile, and makes a leftover of an earlier run
// safe to remove.
HistoryProblem Trim(int dir, const std::string& directory,
                    const std::vector<HistoryRecord>& attempts, std::size_t kept, UniqueFd& file) {
    QByteArray lines;
    for (std::size_t i = attempts.size() >= kept ? attempts.size() - (kept - 1) : 0;
         i < attempts.size(); ++i) {
        lines += HistoryLine(attempts[i].ToJson());
    }
    const std::string newPath = directory + "/" + kTrimName;
    ::unlinkat(dir, kTrimName, 0);
    UniqueFd trimmed(::openat(dir, kTrimName,
                              O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!trimmed.Valid() || Flock(trimmed.Get(), LOCK_EX) != 0) {
        return Failure(newPath, errno);
    }
    if (HistoryProblem error = WriteAll(trimmed.Get(), lines, newPath); error.Failed()) {
        ::unlinkat(dir, kTrimName, 0);
        return error;
    }
    if (::renameat(dir, kTrimName, dir, HistoryFile::kFileName) != 0) {
        const int error = errno;
        ::unlinkat(dir, kTrimName, 0);
        return Failure(directory + "/" + HistoryFile::kFileName, error);
    }
    file = std::move(trimmed);
    return {};
}

// Whether the file is empty or its last byte ends a line.
bool EndsALine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) {
        return true;
    }
    char last = '\n';
    return ::pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/'
               ? std::string(entry->pw_dir)
               : std::string();
}

} // namespace

HistoryFile HistoryFile::ForUser() {
    // XDG: a relative XDG_STATE_HOME is invalid and ignored.
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else if (const std::string home = HomeDirectory(); !home.empty()) {
        base = home + "/.local/state";
    }
    return HistoryFile(base.empty() ? std::string() : base + "/zel-updater");
}

HistoryFile::HistoryFile(std::string directory, std::size_t keptAttempts)
    : m_directory(std::move(directory)), m_keptAttempts(std::max<std::size_t>(keptAttempts, 1)) {}

std::string HistoryFile::Path() const {
    return m_directory + "/" + kFileName;
}

HistoryProblem HistoryFile::Record(const QJsonObject& part, bool beginsAttempt) const {
    UniqueFd dir;
    bool missing = false;
    if (HistoryProblem error = OpenDirectory(m_directory, true, dir, missing); error.Failed()) {
        return error;
    }
    UniqueFd file;
    bool created = false;
    const std::string path = Path();
    if (HistoryProblem error = OpenLocked(dir.Get(), path, true, LOCK_EX, file, created, missing);
        error.Failed()) {
        return error;
    }
    bool renamed = false;
    if (beginsAttempt) {
        HistoryReader reader;
        off_t size = 0;
        if (HistoryProblem error = ReadLines(file.Get(), path, reader, size); error.Failed()) {
            return error;
        }
        const Contents contents = reader.Finish();
        if (contents.attempts.size() >= m_keptAttempts ||
            contents.lines > kLinesPerAttempt * m_keptAttempts ||
            size > kBytesPerAttempt * static_cast<off_t>(m_keptAttempts)) {
            if (HistoryProblem error =
                    Trim(dir.Get(), m_directory, contents.attempts, m_keptAttempts, file);
                error.Failed()) {
                return error;
            }
            renamed = true;
        }
    }
    // A line left unfinished by a full disk stays one damaged line, not the start of ours.
    QByteArray line = HistoryLine(part);
    if (!EndsALine(file.Get())) {
        line.prepend('\n');
    }
    if (HistoryProblem error = WriteAll(file.Get(), line, path); error.Failed()) {
        return error;
    }
    // A new name in the directory reaches the disk with the directory.
    if ((created || renamed) && ::fsync(dir.Get()) != 0) {
        return Failure(m_directory, errno);
    }
    return {};
}

HistoryFile::Contents HistoryFile::Read() const {
    Contents contents;
    UniqueFd dir;
    bool missing = false;
    contents.error = OpenDirectory(m_directory, false, dir, missing);
    if (contents.error.Failed() || missing) {
        return contents;
    }
    UniqueFd file;
    bool created = false;
    const std::string path = Path();
    contents.error = OpenLocked(dir.Get(), path, false, LOCK_SH, file, created, missing);
    if (contents.error.Failed() || missing) {
        return contents;
    }
    HistoryReader reader;
    off_t size = 0;
    contents.error = ReadLines(file.Get(), path, reader, size);
    if (contents.error.Failed()) {
        return contents;
    }
    Contents read = reader.Finish();
    read.exists = true;
    return read;
}

HistoryFile::Contents HistoryFile::Parse(QByteArrayView text) {
    return HistoryReader::Parse(text);
}
