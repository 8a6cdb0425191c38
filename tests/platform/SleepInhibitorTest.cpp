// The lock against sleep and shutdown from logind on the system bus: held and let go, and
// where none can be had, one reason, and never more waiting than the time limit of each
// answer, not even on a bus that hangs.
#include "platform/systembus/SleepInhibitor.h"

#include "support/FakeLogind.h"
#include "support/HangGuard.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = platform::SleepLockFailure::Kind;
using platform::SleepInhibitor;
using platform::SleepLockFailure;

// The inhibitor reads the bus's address from the environment, as every D-Bus program does.
class SleepLock : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
    static void UseBus(const std::string& address) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    static std::string AddressOf(const zeltest::FakeLogind& bus) {
        return bus.BusEnv().substr(bus.BusEnv().find('=') + 1);
    }

    // Asks for the lock with `limit` for each answer: the reasons given, and how long it took.
    struct Asked {
        std::vector<SleepLockFailure> failures;
        Clock::duration took{};
        bool held = false;
    };
    Asked Ask(SleepInhibitor& inhibitor) {
        const zeltest::HangGuard guard("asking for the lock against sleep", 20s);
        Asked asked;
        const auto start = Clock::now();
        inhibitor.Hold(QStringLiteral("Testing the lock"));
        asked.took = Clock::now() - start;
        asked.failures = m_failures;
        asked.held = inhibitor.Held();
        return asked;
    }
    SleepInhibitor Inhibitor(std::chrono::milliseconds limit) {
        return SleepInhibitor([this](const SleepLockFailure& f) { m_failures.push_back(f); },
                              limit);
    }

    std::vector<SleepLockFailure> m_failures;
};

// A bus that takes the connection and never says a word costs the time limit, no more.
TEST_F(SleepLock, ABusThatHangsCostsTheTimeLimitAndIsNamed) {
    zeltest::SilentBus bus;
    ASSERT_TRUE(bus.Ready());
    UseBus(bus.Address());
    for (const auto limit : {300ms, SleepInhibitor::kCallTimeout}) {
        SCOPED_TRACE(limit.count());
        m_failures.clear();
        SleepInhibitor inhibitor = Inhibitor(limit);
        const Asked asked = Ask(inhibitor);
        std::printf(
            "[ figures  ] a hung system bus, limit %lld ms: the lock given up after %.0f ms\n",
            static_cast<long long>(limit.count()),
            std::chrono::duration<double, std::milli>(asked.took).count());
        ASSERT_EQ(asked.failures.size(), 1U);
        EXPECT_EQ(asked.failures[0].kind, Kind::BusSilent);
        EXPECT_FALSE(asked.held);
        // Its timer may end a twentieth early.
        EXPECT_GE(asked.took, limit * 19 / 20);
        EXPECT_LT(asked.took, limit + 1s);
    }
}

// Whatever else is missing is said at once, with the bus's or logind's own words.
TEST_F(SleepLock, NoBusOrNoLogindIsNamedAtOnce) {
    zeltest::FakeLogind alone({}, false);
    ASSERT_TRUE(alone.Ready());
    QTemporaryDir dir;
    const std::string none = dir.path().toStdString() + "/none";
    // A socket left behind by a daemon that is gone: there, but nobody listens.
    const std::string stale = dir.path().toStdString() + "/stale";
    {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        ASSERT_LT(stale.size(), sizeof where.sun_path);
        std::memcpy(where.sun_path, stale.c_str(), stale.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
        ::close(fd);
    }
    const struct {
        const char* why;
        std::string address;
        Kind kind;
        std::string detail;
        bool whole; // the detail is the whole reason, not a part of it
    } cases[] = {
        {"no daemon", "unix:path=" + none, Kind::NoBus, none + ": No such file or directory", true},
        {"a daemon that is gone", "unix:path=" + stale, Kind::NoBus, stale + ": Connection refused",
         true},
        {"the same, the address with a guid", "unix:path=" + stale + ",guid=0123", Kind::NoBus,
         stale + ": Connection refused", true},
        {"a bus without logind", AddressOf(alone), Kind::NotGranted, "org.freedesktop.login1",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        m_failures.clear();
        UseBus(c.address);
        SleepInhibitor inhibitor = Inhibitor(SleepInhibitor::kCallTimeout);
        const Asked asked = Ask(inhibitor);
        ASSERT_EQ(asked.failures.size(), 1U);
        EXPECT_EQ(asked.failures[0].kind, c.kind);
        const std::string detail = asked.failures[0].detail.toStdString();
        if (c.whole) {
            EXPECT_EQ(detail, c.detail);
        } else {
            EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
        }
        EXPECT_FALSE(asked.held);
        EXPECT_LT(asked.took, 250ms);
    }
}

// logind grants the lock: it is held until the inhibitor lets it go, and a second request
// while it is held asks nothing.
TEST_F(SleepLock, LogindsLockIsHeldUntilLetGo) {
    zeltest::FakeLogind logind;
    ASSERT_TRUE(logind.Ready());
    UseBus(AddressOf(logind));
    SleepInhibitor inhibitor = Inhibitor(SleepInhibitor::kCallTimeout);
    const Asked asked = Ask(inhibitor);
    EXPECT_TRUE(asked.failures.empty());
    EXPECT_TRUE(asked.held);
    EXPECT_TRUE(logind.Said("inhibit id=1 what=sleep:shutdown who=zel-updater mode=block "
                            "why=Testing%20the%20lock",
                            5s));
    inhibitor.Hold(QStringLiteral("Testing the lock"));
    EXPECT_FALSE(logind.Said("released", 300ms)) << "let go while held";
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.Held());
    EXPECT_TRUE(logind.Said("released id=1", 5s));
    EXPECT_EQ(logind.Lines().size(), 3U) << "more than one request";
}

// A logind that takes too long costs its time limit too, and says why.
TEST_F(SleepLock, ALogindThatAnswersLateCostsTheTimeLimit) {
    zeltest::FakeLogind logind({"--delay-ms=5000"});
    ASSERT_TRUE(logind.Ready());
    UseBus(AddressOf(logind));
    SleepInhibitor inhibitor = Inhibitor(300ms);
    const Asked asked = Ask(inhibitor);
    ASSERT_EQ(asked.failures.size(), 1U);
    EXPECT_EQ(asked.failures[0].kind, Kind::NotGranted);
    EXPECT_FALSE(asked.held);
    EXPECT_GE(asked.took, 285ms);
    EXPECT_LT(asked.took, 1300ms);
}

} // namespace
