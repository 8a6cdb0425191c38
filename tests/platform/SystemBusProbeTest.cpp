// Whether the system bus answers before Qt D-Bus is let near it: a daemon that hangs costs
// the probe's time limit, not for ever.
#include "platform/SystemBusProbe.h"

#include "support/FakeLogind.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Covers the forms an address can take. Escapes are decoded, so %20 becomes a space, while the
// cut-off %2 makes the address yield nothing. An abstract socket is marked by a leading zero byte,
// which is built separately because a C string would end there.
TEST(SystemBusProbe, ReadsTheLocalSocketOfAnAddress) {
    const struct {
        const char* address = nullptr;
        std::optional<std::string> socket;
    } cases[] = {
        {"unix:path=/run/dbus/system_bus_socket", "/run/dbus/system_bus_socket"},
        {"unix:path=/tmp/a%20b,guid=0123", "/tmp/a b"},
        {"unix:guid=0123,path=/x;tcp:host=h,port=1", "/x"},
        {"unix:abstract=/tmp/dbus-x", std::string(1, '\0') + "/tmp/dbus-x"},
        {"tcp:host=localhost,port=4000", std::nullopt},
        {"unix:path=/x%2", std::nullopt},
        {"unix:path=", std::nullopt},
        {"unix:runtime=yes", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::LocalBusSocket(c.address), c.socket) << c.address;
    }
}

// The probe reads the address from the environment, as Qt D-Bus does.
class WithBusAddress : public ::testing::Test {
protected:
    // Keeps a test's address, whose daemon is gone by then, from reaching later code in the same
    // process.
    void TearDown() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
    static void Use(const std::string& address) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    // What the probe met, and how long it took to say.
    static std::pair<platform::SystemBusProbe, Clock::duration> Probe() {
        const auto start = Clock::now();
        // The tests measure against this limit of 300 ms: a silent bus must use it up, and the
        // other cases must end before it.
        platform::SystemBusProbe probe = platform::ProbeSystemBus(300ms);
        return {std::move(probe), Clock::now() - start};
    }
};

using State = platform::SystemBusProbe::State;

TEST_F(WithBusAddress, ABusThatHangsIsSilentAfterTheTimeLimit) {
    zeltest::SilentBus bus;
    ASSERT_TRUE(bus.Ready());
    Use(bus.Address());
    const auto [probe, took] = Probe();
    EXPECT_EQ(probe.state, State::Silent);
    // The lower bound shows that the probe waited its full time; the upper one leaves 1200 ms for
    // a slow machine.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 1500ms);
}

TEST_F(WithBusAddress, AnAnsweringDaemonOrNoneTakesNoTime) {
    zeltest::FakeLogind daemon({}, false);
    ASSERT_TRUE(daemon.Ready());
    QTemporaryDir dir;
    // The directory exists but nothing is created under this name, so connecting fails with a
    // missing file.
    const std::string none = dir.path().toStdString() + "/none";
    // BusEnv() has the form NAME=address. The first row cuts after the first equals sign only, as
    // the address can contain more of them.
    const struct {
        const char* why;
        std::string address;
        State state;
        std::string detail;
    } cases[] = {
        {"a daemon", daemon.BusEnv().substr(daemon.BusEnv().find('=') + 1), State::Answers, ""},
        {"no daemon", "unix:path=" + none, State::Absent, none + ": No such file or directory"},
        {"no local socket", "tcp:host=127.0.0.1,port=9", State::Unknown, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Use(c.address);
        const auto [probe, took] = Probe();
        EXPECT_EQ(probe.state, c.state);
        EXPECT_EQ(probe.detail, c.detail);
        // Below the limit of 300 ms, so a probe that waited it out would fail here even with the
        // right state.
        EXPECT_LT(took, 250ms);
    }
}

} // namespace
