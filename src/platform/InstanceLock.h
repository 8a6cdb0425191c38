#pragma once

#include "platform/TerminalText.h"
#include "platform/UniqueFd.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

#include <QtGlobal>

namespace platform {

// A named lock that allows one running copy on the computer, whoever runs it and from
// wherever (another session, su, sudo, cron, SSH): an abstract Unix-domain socket name,
// bound and listened on. Nothing in the environment chooses it, no file or directory can be
// planted or left behind, and the kernel frees the name however the process ends. A second
// copy connects to it (never blocking) and reads the holder's user and process id from
// the kernel (SO_PEERCRED). Abstract names belong to a network namespace: a copy in another
// namespace sees another network, and so other units, and is not held back.
// Any user may bind the name first; the copies then name that user as the holder.
class InstanceLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Unavailable };

    // Who holds the lock, as the kernel tells it.
    struct Holder {
        uid_t uid = 0;
        pid_t pid = 0;    // 0 where the holder is in another process namespace
        std::string user; // the name of `uid`, empty where it has none
    };

    // Why no lock could be had: the call that failed, and its error number.
    struct Problem {
        enum class Call { Socket, Bind };
        Call call = Call::Socket;
        int error = 0;
    };

    struct Result {
        Outcome outcome = Outcome::Unavailable;
        std::unique_ptr<InstanceLock> lock; // set only when acquired
        std::optional<Holder> holder;       // HeldElsewhere, where the kernel tells
        Problem problem;                    // Unavailable
    };

    // Checks and takes the lock in one step. `name` is at most 107 bytes.
    static Result Acquire(const std::string& name);

    // The one line a front end writes (after its name) when it runs without the lock, in
    // the language of `text`.
    static QString UnavailableText(const Problem& problem, const TerminalText& text);

    ~InstanceLock() = default;
    Q_DISABLE_COPY_MOVE(InstanceLock)

private:
    explicit InstanceLock(UniqueFd socket) : m_socket(std::move(socket)) {}
    UniqueFd m_socket;
};

} // namespace platform
