#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Only a directory that no other user can write to or replace keeps another user
// from planting the lock file (and so blocking or redirecting us).
bool InstanceLock::IsPrivateDirectory(const std::string& path, unsigned owner) {
    struct stat st {};
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == owner && (st.st_mode & 077) == 0;
}

std::string InstanceLock::LockDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        if (IsPrivateDirectory(runtime, ::geteuid())) {
            return runtime;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::string dir = base + "/zel-updater-" + std::to_string(::geteuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateDirectory(dir, ::geteuid()) ? dir : std::string{};
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return {};
    }
    const std::string dir = LockDirectory();
    if (dir.empty()) {
        return {};
    }
    const std::string path = dir + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        return {};
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return {held ? Outcome::HeldElsewhere : Outcome::Unavailable, nullptr};
    }
    return {Outcome::Acquired, std::unique_ptr<InstanceLock>(new InstanceLock(fd))};
}

InstanceLock::~InstanceLock() {
    ::close(m_fd);
}

} // namespace platform
