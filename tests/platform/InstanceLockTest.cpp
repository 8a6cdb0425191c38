#include "platform/InstanceLock.h"

#include "support/FailingCall.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::InstanceLock;
using Outcome = InstanceLock::Outcome;
using Call = InstanceLock::Problem::Call;

std::string ThisUser() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : "";
}

// A process of its own that takes the lock and holds it until it is killed.
class OtherProcess {
public:
    // `ownNetwork`: in a network namespace of its own. What it got: `Outcome` as a number.
    explicit OtherProcess(bool ownNetwork = false) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            if (ownNetwork && ::unshare(CLONE_NEWNET) != 0) {
                ::_exit(1);
            }
            const auto result = InstanceLock::Acquire("ZELUpdater");
            const char outcome = static_cast<char>('0' + static_cast<int>(result.outcome));
            (void)!::write(ready[1], &outcome, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char outcome = 0;
        if (m_pid > 0 && ::read(ready[0], &outcome, 1) == 1) {
            m_outcome = static_cast<Outcome>(outcome - '0');
        }
        ::close(ready[0]);
    }
    ~OtherProcess() { Kill(); }
    Q_DISABLE_COPY_MOVE(OtherProcess)

    pid_t Pid() const { return m_pid; }
    std::optional<Outcome> Got() const { return m_outcome; }
    // SIGKILL: the process has no say in what is released.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    std::optional<Outcome> m_outcome;
};

TEST(InstanceLock, OneHolderAtATimeWhoIsNamedAndFreeAgainAfterRelease) {
    auto first = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(first.outcome, Outcome::Acquired);
    ASSERT_NE(first.lock, nullptr);
    EXPECT_FALSE(first.holder.has_value());

    // A name conflicts within one process too, as between copies. Each copy turned away
    // is told who holds it, however many came before.
    for (int copy = 0; copy < 50; ++copy) {
        auto second = InstanceLock::Acquire("ZELUpdater");
        ASSERT_EQ(second.outcome, Outcome::HeldElsewhere) << copy;
        EXPECT_EQ(second.lock, nullptr);
        ASSERT_TRUE(second.holder.has_value()) << copy;
        EXPECT_EQ(second.holder->uid, ::geteuid());
        EXPECT_EQ(second.holder->pid, ::getpid());
        EXPECT_EQ(second.holder->user, ThisUser());
    }
    EXPECT_EQ(InstanceLock::Acquire("OtherName").outcome, Outcome::Acquired);

    first.lock.reset();
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::Acquired);
}

// Where the lock's place followed the environment, a copy without a runtime directory
// (su, sudo, cron, SSH) took a second lock beside the first.
TEST(InstanceLock, TheEnvironmentDoesNotChooseTheLock) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::string other = elsewhere.path().toStdString();
    const auto held = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(held.outcome, Outcome::Acquired);
    const struct {
        const char* why = nullptr;
        std::vector<std::pair<const char*, const char*>> set; // value nullptr: unset
    } cases[] = {
        {"no runtime directory, another TMPDIR",
         {{"XDG_RUNTIME_DIR", nullptr}, {"TMPDIR", other.c_str()}}},
        {"another runtime directory", {{"XDG_RUNTIME_DIR", other.c_str()}}},
        {"another home and state", {{"HOME", other.c_str()}, {"XDG_STATE_HOME", other.c_str()}}},
        {"none of them", {{"XDG_RUNTIME_DIR", nullptr}, {"TMPDIR", nullptr}, {"HOME", nullptr}}},
    };
    // The test's own environment is back afterwards.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_STATE_HOME"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name,
                           value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const auto& c : cases) {
        for (const auto& [name, value] : c.set) {
            if (value == nullptr) {
                ::unsetenv(name);
            } else {
                ::setenv(name, value, 1);
            }
        }
        EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::HeldElsewhere) << c.why;
    }
    for (const auto& [name, value] : saved) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

TEST(InstanceLock, AnotherProcessIsNamedAndItsLockDiesWithIt) {
    OtherProcess holder;
    ASSERT_EQ(holder.Got(), Outcome::Acquired);
    const auto second = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(second.outcome, Outcome::HeldElsewhere);
    ASSERT_TRUE(second.holder.has_value());
    EXPECT_EQ(second.holder->pid, holder.Pid());
    EXPECT_EQ(second.holder->uid, ::geteuid());

    holder.Kill();
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::Acquired);
}

// The name belongs to the network namespace: a copy in another one sees another network,
// with other units, and is not held back.
TEST(InstanceLock, AnotherNetworkNamespaceHasALockOfItsOwn) {
    const auto held = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(held.outcome, Outcome::Acquired);
    OtherProcess elsewhere(true);
    EXPECT_EQ(elsewhere.Got(), Outcome::Acquired);
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::HeldElsewhere);
}

// Where the system refuses the lock, the front ends run without it and say why, wholly in
// the run's language: the reason is one of the lock's own texts, and an error without a
// text of its own is named by its code.
TEST(InstanceLock, WhereNoLockCanBeHadTheReasonIsInTheRunsLanguage) {
    const struct {
        zeltest::FailingCall failing;
        Call call = Call::Socket;
        const char* japanese = nullptr;
        const char* english = nullptr;
    } cases[] = {
        {{SYS_socket, EMFILE, AF_UNIX},
         Call::Socket,
         "ロック用のソケットを作れません（開いているファイルが多すぎます）",
         "cannot make a socket for it (too many open files)"},
        {{SYS_socket, EACCES, AF_UNIX},
         Call::Socket,
         "ロック用のソケットを作れません（システムに許可されていません）",
         "cannot make a socket for it (the system does not allow it)"},
        {{SYS_socket, EAFNOSUPPORT, AF_UNIX},
         Call::Socket,
         "ロック用のソケットを作れません（このシステムでは Unix ドメインソケットを使えません）",
         "cannot make a socket for it (this system has no Unix domain sockets)"},
        {{SYS_socket, EIO, AF_UNIX},
         Call::Socket,
         "ロック用のソケットを作れません（エラー EIO）",
         "cannot make a socket for it (error EIO)"},
        {{SYS_bind, ENOMEM, std::nullopt},
         Call::Bind,
         "ロックの名前を登録できません（メモリが足りません）",
         "cannot bind its name (out of memory)"},
    };
    const std::string japaneseStart = "多重起動を防ぐロックを取れないまま実行します。"
                                      "別のアップデーターが同時に動く可能性があります: ";
    const std::string englishStart =
        "running without the single-instance lock, so another copy could run beside this one: ";
    for (const auto& c : cases) {
        InstanceLock::Result result;
        ASSERT_TRUE(zeltest::RunWhereCallFails(
            c.failing, [&result] { result = InstanceLock::Acquire("ZELUpdater"); }));
        EXPECT_EQ(result.outcome, Outcome::Unavailable) << c.english;
        EXPECT_EQ(result.lock, nullptr);
        EXPECT_EQ(result.problem.call, c.call) << c.english;
        EXPECT_EQ(result.problem.error, c.failing.error) << c.english;
        EXPECT_EQ(InstanceLock::UnavailableText(result.problem, platform::TerminalText(true))
                      .toStdString(),
                  japaneseStart + c.japanese);
        EXPECT_EQ(InstanceLock::UnavailableText(result.problem, platform::TerminalText(false))
                      .toStdString(),
                  englishStart + c.english);
    }
    // Only the thread that the system refused: the lock is free for this one.
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::Acquired);
}

TEST(InstanceLock, NamesThatCannotBeBoundAreRefused) {
    const std::string longest(107, 'Z');
    for (const std::string& name : {std::string(), longest + "Z"}) {
        const auto result = InstanceLock::Acquire(name);
        EXPECT_EQ(result.outcome, Outcome::Unavailable) << name;
        EXPECT_EQ(result.problem.call, Call::Bind) << name;
        EXPECT_EQ(result.problem.error, EINVAL) << name;
    }
    EXPECT_EQ(InstanceLock::Acquire(longest).outcome, Outcome::Acquired);
}

} // namespace
