/*
 * Grants one process per user a named lock by flocking a file in a directory that is closed to
 * other users. Acquire gets the directory from LockDirectory, which puts its candidates through
 * PrivateDirectoryProblem and gathers the reasons for refusal in one text. The object handed back
 * owns the descriptor, and the lock lasts until its destructor closes it.
 */
#include "platform/InstanceLock.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

} // namespace

// Only a directory that no other user can write to or replace keeps another user
// from planting the lock file (and so blocking or redirecting us).
std::string InstanceLock::PrivateDirectoryProblem(const std::string& path, unsigned owner) {
    if (path.empty() || path.front() != '/') {
        return "is not an absolute path";
    }
    struct stat st {};
    // lstat looks at the link itself, where stat would report the directory it points to and the
    // link test below could never hold.
    if (::lstat(path.c_str(), &st) != 0) {
        return ErrnoText(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        return "is a symbolic link";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "is not a directory";
    }
    if (st.st_uid != owner) {
        return "belongs to user " + std::to_string(st.st_uid) + ", not to user " +
               std::to_string(owner);
    }
    // Any group or other bit fails: 0700 & 077 is 0, but 0750 & 077 is 050 and gives "(mode
    // 0750)".
    if ((st.st_mode & 077) != 0) {
        std::array<char, 8> mode{};
        std::snprintf(mode.data(), mode.size(), "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("is open to other users (mode ") + mode.data() + ")";
    }
    return {};
}

bool InstanceLock::IsPrivateDirectory(const std::string& path, unsigned owner) {
    return PrivateDirectoryProblem(path, owner).empty();
}

std::string InstanceLock::LockDirectory() {
    std::string ignored;
    return LockDirectory(ignored);
}

std::string InstanceLock::LockDirectory(std::string& problem) {
    problem.clear();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        const std::string why = PrivateDirectoryProblem(runtime, ::geteuid());
        if (why.empty()) {
            return runtime;
        }
        // Kept while the fallback is tried, so that a second failure reports both directories;
        // success clears it.
        problem = std::string("XDG_RUNTIME_DIR ") + runtime + " " + why + "; ";
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::string dir = base + "/zel-updater-" + std::to_string(::geteuid());
    // An existing directory is no failure here, since an earlier run may have made it; the check
    // below decides whether it will do.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        problem += "cannot create " + dir + ": " + ErrnoText(errno);
        return {};
    }
    if (const std::string why = PrivateDirectoryProblem(dir, ::geteuid()); !why.empty()) {
        problem += dir + " " + why;
        return {};
    }
    problem.clear();
    return dir;
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    Result result;
    if (name.empty() || name.find('/') != std::string::npos) {
        result.problem = "'" + name + "' is not a plain file name";
        return result;
    }
    const std::string dir = LockDirectory(result.problem);
    if (dir.empty()) {
        return result;
    }
    const std::string path = dir + "/" + name + ".lock";
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the lock after this process has closed its own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        result.problem = "cannot open " + path + ": " + ErrnoText(errno);
        return result;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // close may change errno, so it is saved first. HeldElsewhere leaves problem empty, as
        // LockDirectory cleared it.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            result.outcome = Outcome::HeldElsewhere;
        } else {
            result.problem = "cannot lock " + path + ": " + ErrnoText(error);
        }
        return result;
    }
    result.outcome = Outcome::Acquired;
    result.lock = std::unique_ptr<InstanceLock>(new InstanceLock(fd));
    return result;
}

QString InstanceLock::UnavailableText(const std::string& problem, const TerminalText& text) {
    return text.Tr(Text::LockUnavailable).arg(QString::fromStdString(problem));
}

// Closing drops the lock. The file stays, because unlinking it could let two processes lock
// different files under one path.
InstanceLock::~InstanceLock() {
    ::close(m_fd);
}

} // namespace platform
