#pragma once

#include "platform/TerminalText.h"

#include <memory>
#include <string>

namespace platform {

// A named lock that allows one running copy per user: $XDG_RUNTIME_DIR is shared by all
// of a user's login sessions, so two sessions of one user cannot update at once either.
// It is held through an flock() on a file in the user's private runtime directory, so the
// kernel drops it however the process ends.
class InstanceLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Unavailable };

    struct Result {
        Outcome outcome = Outcome::Unavailable;
        std::unique_ptr<InstanceLock> lock; // set only when acquired
        // Unavailable: why, naming the directory (or the lock file in it).
        std::string problem;
    };

    // Checks and takes the lock in one step. `name` is a plain file name.
    static Result Acquire(const std::string& name);

    // The directory the lock files live in, or empty when no safe one exists:
    // $XDG_RUNTIME_DIR, else ${TMPDIR:-/tmp}/zel-updater-<uid>, created private.
    // Either must be a real directory (no symlink) owned by this user with mode 0700.
    static std::string LockDirectory();
    // The same; when there is none, `problem` names each directory tried and what is
    // wrong with it.
    static std::string LockDirectory(std::string& problem);

    // True for a real directory (not a symlink) owned by `owner` that no one else can
    // write to, list or enter.
    static bool IsPrivateDirectory(const std::string& path, unsigned owner);
    // What keeps `path` from being such a directory ("is a symbolic link", ...); empty
    // when it is one.
    static std::string PrivateDirectoryProblem(const std::string& path, unsigned owner);

    // The one line a front end writes (after its name) when it runs without the lock, in
    // the language of `text`.
    static QString UnavailableText(const std::string& problem, const TerminalText& text);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&&) = delete;
    InstanceLock& operator=(InstanceLock&&) = delete;

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace platform
