/*
 * Checks the lock that allows one holder of a name at a time, and where its file may lie. The lock
 * goes into XDG_RUNTIME_DIR if that is a private directory, otherwise into a directory for this
 * user under TMPDIR; if neither will do, Acquire answers Unavailable with the reason. The fixture
 * points both variables at fresh directories before each test, and the tests then change them or
 * plant something at the fallback path. The variables belong to the whole process and are not put
 * back afterwards.
 */
#include "platform/InstanceLock.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::InstanceLock;
using Outcome = InstanceLock::Outcome;

// Points the lock at fresh directories for one test.
class LockDirs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        m_runtime = m_tmp.filePath(QStringLiteral("runtime")).toStdString();
        m_tmpdir = m_tmp.filePath(QStringLiteral("tmp")).toStdString();
        ASSERT_EQ(::mkdir(m_runtime.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(m_tmpdir.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        ::setenv("TMPDIR", m_tmpdir.c_str(), 1);
    }
    // Built from m_tmpdir, not from the TMPDIR now set, so it names the wrong place once a test
    // points TMPDIR elsewhere.
    std::string Fallback() const {
        return m_tmpdir + "/zel-updater-" + std::to_string(::geteuid());
    }

    QTemporaryDir m_tmp;
    std::string m_runtime;
    std::string m_tmpdir;
};

TEST_F(LockDirs, OneHolderAtATimeAndFreeAgainAfterRelease) {
    // The result owns the lock, so it must stay in scope for as long as the name is to be held.
    auto first = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(first.outcome, Outcome::Acquired);
    ASSERT_NE(first.lock, nullptr);

    // flock conflicts between open files even in one process, as between copies.
    auto second = InstanceLock::Acquire("ZELUpdater");
    EXPECT_EQ(second.outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(second.lock, nullptr);
    // Locks under different names do not conflict. This result is a temporary, so its lock is
    // released at the end of the statement.
    EXPECT_EQ(InstanceLock::Acquire("OtherName").outcome, Outcome::Acquired);

    // Destroying the lock object is what frees the name; the result itself lives on.
    first.lock.reset();
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::Acquired);
}

TEST_F(LockDirs, UsesTheRuntimeDirectoryWhenItIsPrivate) {
    EXPECT_EQ(InstanceLock::LockDirectory(), m_runtime);
    auto lock = InstanceLock::Acquire("ZELUpdater");
    ASSERT_EQ(lock.outcome, Outcome::Acquired);
    struct stat st {};
    ASSERT_EQ(::lstat((m_runtime + "/ZELUpdater.lock").c_str(), &st), 0);
    // Masks the bits of group and others: a mode of 0600 leaves 0, while 0644 would leave 044.
    EXPECT_EQ(st.st_mode & 077, 0U);
}

TEST_F(LockDirs, UnsafeRuntimeDirectoriesFallBackToAPrivateOne) {
    const std::string open = m_tmp.filePath(QStringLiteral("open")).toStdString();
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    // mkdir applies the umask, so 0777 could become 0755 there; chmod sets the mode exactly.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string link = m_tmp.filePath(QStringLiteral("link")).toStdString();
    // The target is the private runtime directory, so only the link itself can be the reason for
    // refusing this path.
    ASSERT_EQ(::symlink(m_runtime.c_str(), link.c_str()), 0);

    const struct {
        const char* why;
        std::string runtime;
        bool unset;
    } cases[] = {
        {"unset", "", true},
        {"world-writable", open, false},
        {"a symlink", link, false},
        {"relative", "runtime", false},
        {"missing", m_runtime + "/nothing", false},
    };
    // The first row creates the fallback directory and the later ones find it there, so both
    // making it and using it again are covered.
    for (const auto& c : cases) {
        if (c.unset) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        }
        EXPECT_EQ(InstanceLock::LockDirectory(), Fallback()) << c.why;
        struct stat st {};
        // lstat does not follow links, so a symlink to a directory would fail the check below.
        ASSERT_EQ(::lstat(Fallback().c_str(), &st), 0) << c.why;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.why;
        EXPECT_EQ(st.st_mode & 0777, 0700U) << c.why;
    }
}

TEST_F(LockDirs, AFallbackPlantedByAnotherUserIsNeverUsed) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string elsewhere = m_tmp.filePath(QStringLiteral("elsewhere")).toStdString();
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);

    // Each planted thing makes the lock unavailable (start without it), never used.
    const struct {
        const char* what;
        // Puts something at the fallback path and returns whether that worked.
        std::function<bool()> plant;
    } cases[] = {
        {"symlink to another directory",
         [&] { return ::symlink(elsewhere.c_str(), Fallback().c_str()) == 0; }},
        {"directory open to all",
         [&] {
             return ::mkdir(Fallback().c_str(), 0700) == 0 &&
                    ::chmod(Fallback().c_str(), 0777) == 0;
         }},
        {"plain file", [&] { return ::close(::creat(Fallback().c_str(), 0600)) == 0; }},
    };
    // Each round must leave the fallback path free for the next. unlink removes a symlink or a
    // plain file and rmdir a directory; the call that does not fit fails, and its result is
    // ignored.
    for (const auto& c : cases) {
        ASSERT_TRUE(c.plant()) << c.what;
        // An empty string means that no directory can be used.
        EXPECT_EQ(InstanceLock::LockDirectory(), "") << c.what;
        EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").outcome, Outcome::Unavailable) << c.what;
        struct stat st {};
        // Had the planted symlink been followed, the lock file would now exist in the directory it
        // points to.
        EXPECT_NE(::stat((elsewhere + "/ZELUpdater.lock").c_str(), &st), 0) << c.what;
        ::unlink(Fallback().c_str());
        ::rmdir(Fallback().c_str());
    }
}

// When no lock can be taken safely, the reason names each directory tried and what is
// wrong with it: the front ends show it, as the user runs without the lock then.
TEST_F(LockDirs, WithoutASafeDirectoryTheProblemNamesIt) {
    const std::string open = m_tmp.filePath(QStringLiteral("open")).toStdString();
    // Others may read this directory but not write to it, and that is already enough for it to be
    // refused.
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    // Never created. As the runtime directory it is not found, and as TMPDIR it makes creating the
    // fallback beneath it fail.
    const std::string missing = m_tmp.filePath(QStringLiteral("missing")).toStdString();
    const std::string uid = std::to_string(::geteuid());
    const struct {
        const char* why;
        std::string runtime; // empty: unset
        std::string tmpdir;
        std::function<bool()> plant;
        // Parts that must occur somewhere in the problem text; the words that join them are not
        // checked.
        std::vector<std::string> said;
    } cases[] = {
        {"no runtime directory, and none can be made",
         missing,
         missing,
         [] { return true; },
         {"XDG_RUNTIME_DIR " + missing + " No such file or directory",
          "cannot create " + missing + "/zel-updater-" + uid + ": No such file or directory"}},
        {"a fallback open to all",
         "",
         m_tmpdir,
         [&] {
             return ::mkdir(Fallback().c_str(), 0700) == 0 &&
                    ::chmod(Fallback().c_str(), 0755) == 0;
         },
         {Fallback() + " is open to other users (mode 0755)"}},
        {"a fallback that is a symlink",
         open,
         m_tmpdir,
         [&] { return ::symlink(open.c_str(), Fallback().c_str()) == 0; },
         {"XDG_RUNTIME_DIR " + open + " is open to other users (mode 0755)",
          Fallback() + " is a symbolic link"}},
    };
    for (const auto& c : cases) {
        if (c.runtime.empty()) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        }
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        // Runs after both variables are set and before Acquire, which has to meet the planted
        // state.
        ASSERT_TRUE(c.plant()) << c.why;
        const auto result = InstanceLock::Acquire("ZELUpdater");
        EXPECT_EQ(result.outcome, Outcome::Unavailable) << c.why;
        for (const std::string& part : c.said) {
            EXPECT_NE(result.problem.find(part), std::string::npos)
                << c.why << ": " << result.problem << "\n lacks: " << part;
        }
        // The text for the user must stay on one line, even when the problem names two
        // directories.
        EXPECT_FALSE(InstanceLock::UnavailableText(result.problem, platform::TerminalText(true))
                         .contains(u'\n'));
        ::unlink(Fallback().c_str());
        ::rmdir(Fallback().c_str());
    }
    // Where the lock is taken, or held by another copy, there is no problem to tell.
    ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    auto first = InstanceLock::Acquire("ZELUpdater");
    EXPECT_EQ(first.outcome, Outcome::Acquired);
    EXPECT_EQ(first.problem, "");
    // The lock is still held by first, so this attempt is turned away, yet that is no problem to
    // report.
    EXPECT_EQ(InstanceLock::Acquire("ZELUpdater").problem, "");
}

TEST_F(LockDirs, ADirectoryOfAnotherUserIsNotPrivate) {
    // Giving a directory away needs privileges a test may lack; ask about another owner.
    EXPECT_TRUE(InstanceLock::IsPrivateDirectory(m_runtime, ::geteuid()));
    EXPECT_FALSE(InstanceLock::IsPrivateDirectory(m_runtime, ::geteuid() + 1));
    // The expected owner is a parameter, which lets the test's own directory stand for a
    // stranger's. Run as user 1000, it asks for 1001 and must read "belongs to user 1000, not to
    // user 1001".
    EXPECT_EQ(InstanceLock::PrivateDirectoryProblem(m_runtime, ::geteuid() + 1),
              "belongs to user " + std::to_string(::geteuid()) + ", not to user " +
                  std::to_string(::geteuid() + 1));
}

TEST_F(LockDirs, NamesThatAreNotPlainFileNamesAreRefused) {
    // The name becomes a file name with ".lock" added, so a slash could lead out of the lock
    // directory. That directory is private here, which leaves the name as the only ground for
    // refusal.
    for (const char* name : {"", "../ZELUpdater", "a/b"}) {
        EXPECT_EQ(InstanceLock::Acquire(name).outcome, Outcome::Unavailable) << name;
    }
}

} // namespace
