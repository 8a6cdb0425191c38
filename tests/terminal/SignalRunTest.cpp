// zel-update against what its surroundings do to it: signals, a reader that goes away, and
// the lock against sleep and shutdown, with simulated units on the test LAN's host A.
#include "UpdateRuns.h"
#include "support/FakeLogind.h"
#include "support/Fixtures.h"
#include "support/SimulatedUnit.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Count;
using zeltest::FakeLogind;
using zeltest::SimulatedUnit;
using zeltest::Trace;
using zeltest::UnitHost;
using Clock = std::chrono::steady_clock;

using namespace zeltest::update_status;

// About 150 ms per answer: a transfer takes about 5 s, time enough to disturb it.
const std::vector<std::string> kSlowUnit = {"--unit-version=0x0120", "--http-script=*:delay=150"};
constexpr auto kSlowUpdate = 30s;

std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// The payload the unit put together, if it got all of it.
std::string ReceivedPayload(SimulatedUnit& unit) {
    const auto payloads = unit.Events("http-payload");
    return payloads.empty() ? std::string() : payloads.back()["sha256"];
}

// Every zel-update of a test shares one private runtime directory, as one user's session.
using Surroundings = zeltest::UpdateRuns;

// ---- during the transfer ----------------------------------------------------------------

// What happens to a run while block 5 is at the unit, and what the run must end with.
struct Disturbance {
    const char* name;
    int signal;                    // sent at block 5; 0: the reader closes after two lines
    std::vector<std::string> args; // after "send --yes"
    std::vector<std::string> unit; // beyond the slow unit's own
    int status;                    // exit status
    std::size_t requests;          // that reach the unit
    bool whole;                    // the unit holds the whole payload
    const char* err;               // in standard error

    friend void PrintTo(const Disturbance& d, std::ostream* os) { *os << d.name; }
};

class DuringTheTransfer : public Surroundings, public ::testing::WithParamInterface<Disturbance> {};

// The transfer is never cut: the unit gets every block it would have got undisturbed, and
// the run ends with the outcome's status.
TEST_P(DuringTheTransfer, TheTransferRunsToItsEndAndTheStatusIsTheOutcomes) {
    const Disturbance& d = GetParam();
    SimulatedUnit unit(With(kSlowUnit, d.unit), UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run(With({"send", "--yes"}, d.args));
    if (d.signal == 0) {
        // As `zel-update send --yes | head -n 2`.
        ASSERT_TRUE(send->WaitForOut("1/32 blocks accepted (20/640 KiB)\n", 15s)) << Trace(*send);
        send->CloseOut();
    } else {
        ASSERT_TRUE(unit.Said("block=5 verdict=ok", 15s));
        send->Signal(d.signal);
    }
    const int status = Finish(*send, kSlowUpdate);
    EXPECT_EQ(status, d.status) << Trace(*send);
    EXPECT_EQ(unit.Events("http-request").size(), d.requests);
    EXPECT_EQ(ReceivedPayload(unit), d.whole ? zeltest::EmbeddedPayloadSha256() : std::string());
    EXPECT_NE(send->Err().find(d.err), std::string::npos) << Trace(*send);
    // One note for the signal held back, however many writes failed after it.
    EXPECT_LE(Count(send->Err(), "held back"), 1U) << Trace(*send);
    if (d.signal == 0) {
        const auto lines = zeltest::Lines(send->Out());
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(lines[0], "10.77.0.2: Ver.1.20 → Ver.1.30");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Block5, DuringTheTransfer,
    ::testing::Values(
        Disturbance{"ReaderClosesAfterTwoLines", 0, {}, {}, kDone, 32, true, "SIGPIPE held back"},
        Disturbance{"Hangup", SIGHUP, {}, {}, kDone, 32, true, "SIGHUP held back"},
        Disturbance{"Terminate", SIGTERM, {}, {}, kDone, 32, true, "SIGTERM held back"},
        Disturbance{"Quit", SIGQUIT, {}, {}, kDone, 32, true, "SIGQUIT held back"},
        // The outcome's status, whatever it is: the unit refuses block 20.
        Disturbance{"TerminateThenRefusal",
                    SIGTERM,
                    {},
                    {"--http-script=20:status=500"},
                    kFailed,
                    21,
                    false,
                    "Status = 500"},
        // Waiting for the unit is no transfer: the held-back signal ends the run there,
        // and the status does not claim a verified update.
        Disturbance{"TerminateBeforeVerify",
                    SIGTERM,
                    {"--verify=30"},
                    {},
                    128 + SIGTERM,
                    32,
                    true,
                    "Not waiting for 10.77.0.2 to come back: SIGTERM came during the "
                    "transfer. The update is not verified."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- outside the transfer ---------------------------------------------------------------

// A search, the question and the --verify wait end at once, with 128 + the signal's number,
// and nothing goes to the unit that had not gone before.
struct Moment {
    const char* name;
    std::vector<std::string> args;
    bool terminal;
    std::vector<std::string> unit;
    const char* unitSaid; // in the unit's log once the moment has come
    const char* runSaid;  // on the run's terminal then, if it has one
    std::size_t requests;
};

// Probes left unanswered: the search goes on.
const Moment kSearch{
    "Search", {"send", "--yes"}, false, {"--answer-after-ms=60000"}, "reason=not-yet", "", 0};
const Moment kProbe{"Probe",          {"probe"}, false, {"--answer-after-ms=60000"},
                    "reason=not-yet", "",        0};
// The unit answered, and the run asks.
const Moment kQuestion{"Question",        {"send"},         true, {"--unit-version=0x0120"},
                       "sent kind=reply", "Update? [y/N] ", 0};
// The unit has the image and stays silent for a minute: the run waits for it.
const Moment kVerifyWait{"VerifyWait",
                         {"send", "--yes", "--verify=30"},
                         false,
                         {"--unit-version=0x0120", "--restart-ms=60000"},
                         "restarting",
                         "",
                         32};

struct EndCase {
    Moment moment;
    int signal;

    friend void PrintTo(const EndCase& c, std::ostream* os) {
        *os << c.moment.name << ", signal " << c.signal;
    }
};

class OutsideTheTransfer : public Surroundings, public ::testing::WithParamInterface<EndCase> {};

TEST_P(OutsideTheTransfer, ASignalEndsTheRunAtOnce) {
    const EndCase& c = GetParam();
    SimulatedUnit unit(c.moment.unit, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto run = Run(c.moment.args, {.env = {}, .terminal = c.moment.terminal});
    ASSERT_TRUE(unit.Said(c.moment.unitSaid, kSlowUpdate)) << Trace(*run);
    ASSERT_TRUE(run->WaitForOut(c.moment.runSaid, 15s)) << Trace(*run);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(run->Running()) << Trace(*run);
    const auto sent = Clock::now();
    run->Signal(c.signal);
    EXPECT_EQ(Finish(*run, 5s), 128 + c.signal) << Trace(*run);
    EXPECT_LT(Clock::now() - sent, 1s);
    // "Ended by SIGTERM." (on a terminal, with the terminal's line end).
    const std::string said = c.moment.terminal ? run->Out() : run->Err();
    EXPECT_NE(said.find("Ended by SIG"), std::string::npos) << Trace(*run);
    EXPECT_EQ(unit.Events("http-request").size(), c.moment.requests);
}

INSTANTIATE_TEST_SUITE_P(Moments, OutsideTheTransfer,
                         ::testing::Values(EndCase{kSearch, SIGTERM}, EndCase{kSearch, SIGHUP},
                                           EndCase{kSearch, SIGQUIT}, EndCase{kProbe, SIGTERM},
                                           EndCase{kQuestion, SIGHUP},
                                           EndCase{kVerifyWait, SIGTERM}),
                         [](const auto& info) {
                             return std::string(info.param.moment.name) +
                                    std::to_string(info.param.signal);
                         });

// Whether the run's main thread waits in a write to standard output: where it stands once
// the search has ended and it tells what it found, before the first block.
bool WritingToStandardOutput(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    std::string line;
    std::getline(syscall, line);
    return line.starts_with("1 0x1 "); // write(1, ...)
}

// Whether the process still has `signal` waiting to be taken: the signal thread has not
// read it yet.
bool SignalWaiting(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("ShdPnd:")) {
            const unsigned long long pending = std::stoull(line.substr(7), nullptr, 16);
            return ((pending >> (signal - 1)) & 1U) != 0;
        }
    }
    return false;
}

class JustAfterTheSearch : public Surroundings, public ::testing::WithParamInterface<int> {};

// With --yes nothing stands between the search and the first block. A signal that comes
// there (the run is held in its write to a full standard output meanwhile) is not lost:
// no block goes out, and the run ends with 128 + its number.
TEST_P(JustAfterTheSearch, NoBlockGoesOut) {
    const int signal = GetParam();
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"}, {.env = {}, .terminal = false, .fullOutput = true});
    ASSERT_TRUE(unit.Said("sent kind=reply", 15s));
    const auto deadline = Clock::now() + 10s;
    while (!WritingToStandardOutput(send->Pid()) && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(WritingToStandardOutput(send->Pid())) << "the run did not reach its write";
    send->Signal(signal);
    while (SignalWaiting(send->Pid(), signal) && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    // Taken by the signal thread; a moment more for it to record the signal.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Finish(*send, 10s), 128 + signal) << Trace(*send);
    EXPECT_NE(send->Out().find("10.77.0.2: Ver.1.20 → Ver.1.30"), std::string::npos)
        << Trace(*send);
    EXPECT_EQ(send->Out().find("blocks accepted"), std::string::npos) << Trace(*send);
    EXPECT_TRUE(unit.Events("http-request").empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, JustAfterTheSearch, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::to_string(info.param); });

// ---- the lock against sleep and shutdown ------------------------------------------------

// logind's lock is taken before the first block and let go after the last answer, while
// the run goes on (here: waiting for the unit to come back).
TEST_F(Surroundings, SleepAndShutdownAreHeldOffExactlyWhileBlocksAreSent) {
    FakeLogind logind;
    ASSERT_TRUE(logind.Ready());
    SimulatedUnit unit(With(kSlowUnit, {"--restart-ms=60000"}), UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes", "--verify=30"}, {.env = {logind.BusEnv()}});

    ASSERT_TRUE(unit.Said("block=5 verdict=ok", 15s));
    ASSERT_TRUE(logind.HoldsOneLockFor("10.77.0.2")) << "one call, before block 5";

    // The unit has the image and stays silent: the run waits for it to come back.
    ASSERT_TRUE(unit.Said("restarting", kSlowUpdate)) << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    EXPECT_TRUE(logind.Said("released id=1", 5s));
    EXPECT_TRUE(send->Running()) << "let go only when the process ended";
    send->Signal(SIGTERM);
    EXPECT_EQ(Finish(*send, 5s), 128 + SIGTERM);
    EXPECT_EQ(send->Err().find("not held off"), std::string::npos) << Trace(*send);
    EXPECT_EQ(logind.Lines().size(), 3U);
}

// What stands in logind's place.
enum class NoLock { NoBus, SilentBus, BusWithoutLogind, SlowLogind };

struct NoLockCase {
    const char* name;
    NoLock what;
    const char* why;

    friend void PrintTo(const NoLockCase& c, std::ostream* os) { *os << c.name; }
};

class WithoutLogind : public Surroundings, public ::testing::WithParamInterface<NoLockCase> {};

// No lock to be had: one line says so, and the update goes on, late by no more than the
// time limits of the bus's first answer and of logind's.
TEST_P(WithoutLogind, OneLineSaysSoAndTheUpdateGoesOn) {
    const NoLockCase& c = GetParam();
    std::unique_ptr<FakeLogind> bus;
    zeltest::SilentBus silent;
    std::string env =
        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + m_runtime.path().toStdString() + "/no-such-bus";
    if (c.what == NoLock::SilentBus) {
        ASSERT_TRUE(silent.Ready());
        env = silent.BusEnv();
    } else if (c.what != NoLock::NoBus) {
        bus = std::make_unique<FakeLogind>(c.what == NoLock::SlowLogind
                                               ? std::vector<std::string>{"--delay-ms=5000"}
                                               : std::vector<std::string>{},
                                           c.what == NoLock::SlowLogind);
        ASSERT_TRUE(bus->Ready());
        env = bus->BusEnv();
    }
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    const auto start = Clock::now();
    auto send = Run({"send", "--yes"}, {.env = {env}});
    ASSERT_EQ(Finish(*send, 20s), kDone) << Trace(*send);
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    EXPECT_EQ(Count(send->Err(), "sleep and shutdown are not held off"), 1U) << Trace(*send);
    // One line, the reason within it.
    const auto lines = zeltest::Lines(send->Err());
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("not held off") != std::string::npos;
    });
    ASSERT_NE(line, lines.end()) << Trace(*send);
    EXPECT_TRUE(line->starts_with("zel-update: sleep and shutdown are not held off during the "
                                  "update: "))
        << *line;
    EXPECT_TRUE(line->ends_with("; the update goes on")) << *line;
    EXPECT_NE(line->find(c.why), std::string::npos) << *line;
}

INSTANTIATE_TEST_SUITE_P(
    Bus, WithoutLogind,
    ::testing::Values(
        NoLockCase{"NoSystemBus", NoLock::NoBus, "no system bus ("},
        NoLockCase{"ABusThatHangs", NoLock::SilentBus, "the system bus does not answer"},
        NoLockCase{"NoLogindOnTheBus", NoLock::BusWithoutLogind, "org.freedesktop.login1"},
        NoLockCase{"LogindAnswersTooLate", NoLock::SlowLogind, "logind did not grant it"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
