#include "core/HistoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

constexpr const char* kTrimName = "history.jsonl.new";
constexpr off_t kLongestRead = 4 << 20;     // far beyond what the kept attempts take
constexpr std::size_t kLinesPerAttempt = 4; // three parts, and room for damaged lines
constexpr int kReopenAttempts = 100;

// Closes what it holds.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.m_fd, -1));
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

std::string Failure(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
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
std::string OpenDirectory(const std::string& path, bool create, Fd& dir, bool& missing) {
    missing = false;
    if (path.empty() || path.front() != '/') {
        return "no place for it: neither XDG_STATE_HOME nor HOME names a directory";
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
                   ? path + ": a symbolic link, not followed"
                   : Failure(path, error);
    }
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) {
        return Failure(path, errno);
    }
    if (st.st_uid != ::geteuid()) {
        return path + ": belongs to another user";
    }
    return {};
}

// The history file under `dir`, locked with `lock` (LOCK_EX or LOCK_SH). A writer that
// trimmed it may have replaced it while this waited for the lock: then the lock is on a
// file that has gone, and the one now under the name is opened instead.
std::string OpenLocked(int dir, const std::string& path, bool write, int lock, Fd& file,
                       bool& created, bool& missing) {
    created = false;
    missing = false;
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        const int flags = (write ? O_RDWR | O_APPEND : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC;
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
            return errno == ELOOP ? path + ": a symbolic link, not followed" : Failure(path, errno);
        }
        struct stat held {};
        if (::fstat(file.Get(), &held) != 0) {
            return Failure(path, errno);
        }
        if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) {
            return path + ": not a regular file of the user";
        }
        if (Flock(file.Get(), lock) != 0) {
            return Failure(path, errno);
        }
        struct stat named {};
        if (::fstatat(dir, HistoryFile::kFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            return {};
        }
    }
    return path + ": replaced too often while waiting for its lock";
}

// Up to kLongestRead bytes from the end of the file; a line cut at the front goes.
std::string ReadAll(int fd, const std::string& path, QByteArray& text) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Failure(path, errno);
    }
    const off_t from = std::max<off_t>(0, st.st_size - kLongestRead);
    text.resize(static_cast<qsizetype>(st.st_size - from));
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done,
                                  static_cast<std::size_t>(text.size() - done), from + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failure(path, errno);
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    text.truncate(done);
    if (from > 0) {
        text.remove(0, text.indexOf('\n') + 1);
    }
    return {};
}

std::string WriteAll(int fd, const QByteArray& bytes, const std::string& path) {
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
    return ::fsync(fd) == 0 ? std::string() : Failure(path, errno);
}

QByteArray Line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Rewrites the history with the last `kept` - 1 of `attempts`, one line each, to a new file
// that replaces it; `file` is then the new one, locked. The new file is locked before it
// takes the name, so that no other writer appends to it before this one has; the lock on
// the old one keeps other writers out meanwhile, and makes a leftover of an earlier run
// safe to remove.
std::string Trim(int dir, const std::string& directory, const std::vector<HistoryRecord>& attempts,
                 std::size_t kept, Fd& file) {
    QByteArray lines;
    for (std::size_t i = attempts.size() >= kept ? attempts.size() - (kept - 1) : 0;
         i < attempts.size(); ++i) {
        lines += Line(attempts[i].ToJson());
    }
    const std::string newPath = directory + "/" + kTrimName;
    ::unlinkat(dir, kTrimName, 0);
    Fd trimmed(::openat(dir, kTrimName,
                        O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!trimmed.Valid() || Flock(trimmed.Get(), LOCK_EX) != 0) {
        return Failure(newPath, errno);
    }
    if (std::string error = WriteAll(trimmed.Get(), lines, newPath); !error.empty()) {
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

std::string HistoryFile::Append(const QJsonObject& part, bool beginsAttempt) const {
    Fd dir;
    bool missing = false;
    if (std::string error = OpenDirectory(m_directory, true, dir, missing); !error.empty()) {
        return error;
    }
    Fd file;
    bool created = false;
    const std::string path = Path();
    if (std::string error = OpenLocked(dir.Get(), path, true, LOCK_EX, file, created, missing);
        !error.empty()) {
        return error;
    }
    bool renamed = false;
    if (beginsAttempt) {
        QByteArray text;
        if (std::string error = ReadAll(file.Get(), path, text); !error.empty()) {
            return error;
        }
        const Contents contents = Parse(text);
        if (contents.attempts.size() >= m_keptAttempts ||
            static_cast<std::size_t>(text.count('\n')) > kLinesPerAttempt * m_keptAttempts) {
            if (std::string error =
                    Trim(dir.Get(), m_directory, contents.attempts, m_keptAttempts, file);
                !error.empty()) {
                return error;
            }
            renamed = true;
        }
    }
    // A line left unfinished by a full disk stays one damaged line, not the start of ours.
    QByteArray line = Line(part);
    if (!EndsALine(file.Get())) {
        line.prepend('\n');
    }
    if (std::string error = WriteAll(file.Get(), line, path); !error.empty()) {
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
    Fd dir;
    bool missing = false;
    contents.error = OpenDirectory(m_directory, false, dir, missing);
    if (!contents.error.empty() || missing) {
        return contents;
    }
    Fd file;
    bool created = false;
    const std::string path = Path();
    contents.error = OpenLocked(dir.Get(), path, false, LOCK_SH, file, created, missing);
    if (!contents.error.empty() || missing) {
        return contents;
    }
    QByteArray text;
    contents.error = ReadAll(file.Get(), path, text);
    if (!contents.error.empty()) {
        return contents;
    }
    Contents parsed = Parse(text);
    parsed.exists = true;
    return parsed;
}

HistoryFile::Contents HistoryFile::Parse(const QByteArray& text) {
    Contents contents;
    std::map<QString, std::size_t> byId;
    std::size_t number = 0;
    for (const QByteArray& line : text.split('\n')) {
        ++number;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const auto damaged = [&](const char* why) {
            contents.damaged.push_back("line " + std::to_string(number) + ": " + why);
        };
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            damaged("not a JSON object");
            continue;
        }
        const QJsonObject part = document.object();
        const QString id = part.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            damaged("no attempt id");
            continue;
        }
        const auto known = byId.find(id);
        HistoryRecord record;
        HistoryRecord& target = known != byId.end() ? contents.attempts[known->second] : record;
        if (!target.Merge(part)) {
            damaged("a field of the wrong kind");
            continue;
        }
        if (known == byId.end()) {
            byId.emplace(id, contents.attempts.size());
            contents.attempts.push_back(std::move(record));
        }
    }
    return contents;
}

std::vector<HistoryRecord> HistoryFile::Contents::CutAttempts() const {
    // An attempt that sent nothing left the unit as the one before it did: it settles
    // nothing.
    std::map<QString, std::size_t> lastOfUnit;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        if (!attempts[i].SentNothing()) {
            lastOfUnit[attempts[i].address] = i;
        }
    }
    std::vector<HistoryRecord> cut;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        if (lastOfUnit[attempts[i].address] == i && attempts[i].WasCut()) {
            cut.push_back(attempts[i]);
        }
    }
    return cut;
}

QString CutNotice(const HistoryRecord& attempt, const platform::TerminalText& text) {
    using platform::Text;
    const QString started = attempt.started.isValid()
                                ? text.Tr(Text::StartedAt)
                                      .arg(attempt.started.toLocalTime().toString(
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                : text.Tr(Text::StartedAtUnknownTime);
    if (attempt.address.isEmpty()) {
        return text.Tr(Text::CutOfUnit).arg(started);
    }
    return text.Tr(Text::CutAtAddress).arg(attempt.address, started);
}
