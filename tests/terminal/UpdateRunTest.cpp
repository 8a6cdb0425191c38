// zel-update as a user runs it, against simulated units on the test LAN's hosts A and B.
#include "UpdateRuns.h"
#include "support/FailingCall.h"
#include "support/Fixtures.h"
#include "support/HostFirewall.h"
#include "support/SimulatedUnit.h"
#include "support/SmallDisk.h"
#include "support/Subprocess.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zeltest::Count;
using zeltest::kJapanese;
using zeltest::Lines;
using zeltest::SimEvent;
using zeltest::SimulatedUnit;
using zeltest::Trace;
using zeltest::UnitHost;
using Clock = std::chrono::steady_clock;

using namespace zeltest::update_status;

// A search pass lasts 5 to 6.5 s; a whole update to the simulated unit well under 20 s. A
// search without --timeout has a pass for each of the test network's two LANs: the unit's
// and an empty one listed ahead of it.
constexpr auto kPass = 8s;
constexpr auto kSearch = 2 * kPass;
constexpr auto kUpdate = 30s;

// What zel-update says when this test holds UDP port 12104.
std::string PortHeldByThisTest() {
    return "zel-update: UDP port 12104 is in use by another program, terminal_run_test (PID " +
           std::to_string(::getpid()) +
           "), so no answer can reach this one. Quit that program and try again.\n";
}

// One line of `history --json`.
QJsonObject JsonLine(const std::string& line) {
    QJsonParseError error{};
    QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    return object;
}

// Every zel-update of a test shares one private runtime directory, as one user's session,
// and one private state directory, so one update history.
class UpdateRun : public zeltest::UpdateRuns {
protected:
    // The history's record when it holds exactly one, as `history --json` lists it; an
    // empty object, with a failure, otherwise.
    QJsonObject OnlyRecord() const {
        auto history = Run({"history", "--json"});
        EXPECT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
        const auto lines = Lines(history->Out());
        EXPECT_EQ(lines.size(), 1U) << Trace(*history);
        return lines.size() == 1 ? JsonLine(lines[0]) : QJsonObject();
    }
};

// The payload the unit put together, if it got all of it.
std::string ReceivedPayload(SimulatedUnit& unit) {
    const auto payloads = unit.Events("http-payload");
    return payloads.empty() ? std::string() : payloads.back()["sha256"];
}

// ---- probe ------------------------------------------------------------------------------

// A base unit on A (Ver.1.20) and a child unit on B: one pass over the LAN, and the list
// names both with their versions. The probe asks for either kind (unit selector 0).
TEST_F(UpdateRun, ProbeListsEveryUnitWithKindAndVersionAsTextAndJson) {
    SimulatedUnit base({"--unit-version=0x0120"}, UnitHost::A);
    SimulatedUnit child({"--unit-type=0x81", "--unit-version=0x0131", "--no-http"}, UnitHost::B);
    ASSERT_TRUE(base.Ready() && child.Ready());

    const auto start = Clock::now();
    auto text = Run({"probe"});
    ASSERT_EQ(Finish(*text, kSearch), kDone) << Trace(*text);
    // Every unit answers the first probe, and still both passes run their course.
    EXPECT_GE(Clock::now() - start, 2 * 4500ms);
    // Each with the interface it answered on.
    const std::vector<std::string> expected = {
        "10.77.0.2        base unit   Ver.1.20  ztbr0",
        "10.77.0.3        child unit  Ver.1.31  ztbr0",
    };
    EXPECT_EQ(Lines(text->Out()), expected) << Trace(*text);

    auto json = Run({"probe", "--json", "--timeout=1.5"});
    ASSERT_EQ(Finish(*json, kPass), kDone) << Trace(*json);
    const auto lines = Lines(json->Out());
    ASSERT_EQ(lines.size(), 2U) << Trace(*json);
    const struct {
        const char* address;
        const char* kind;
        int unitType;
        const char* version;
    } units[] = {{"10.77.0.2", "base", 0x80, "Ver.1.20"}, {"10.77.0.3", "child", 0x81, "Ver.1.31"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QJsonParseError error{};
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray::fromStdString(lines[i]), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i];
        EXPECT_EQ(o.value("address").toString().toStdString(), units[i].address);
        EXPECT_EQ(o.value("kind").toString().toStdString(), units[i].kind);
        EXPECT_EQ(o.value("unit_type").toInt(), units[i].unitType);
        EXPECT_EQ(o.value("version").toString().toStdString(), units[i].version);
        EXPECT_EQ(o.value("interface").toString().toStdString(), "ztbr0");
    }

    for (SimulatedUnit* unit : {&base, &child}) {
        const auto probes = unit->Events("received");
        ASSERT_FALSE(probes.empty());
        EXPECT_EQ(probes.front()["bytes"], "5245504c590100000100ffffffffffff");
        EXPECT_EQ(probes.front()["to"], "10.77.0.255");
    }
    // A probe sends no block.
    EXPECT_TRUE(base.Events("http-request").empty());
}

// --address probes that address alone, unicast, and only that address is listed.
TEST_F(UpdateRun, ProbeWithAnAddressGoesStraightToThatUnit) {
    SimulatedUnit base({}, UnitHost::A);
    SimulatedUnit child({"--unit-type=0x81", "--no-http"}, UnitHost::B);
    ASSERT_TRUE(base.Ready() && child.Ready());
    auto probe = Run({"probe", "--address", "10.77.0.3", "--timeout", "1.5"});
    ASSERT_EQ(Finish(*probe, kPass), kDone) << Trace(*probe);
    EXPECT_EQ(Lines(probe->Out()),
              std::vector<std::string>{"10.77.0.3        child unit  Ver.1.30  ztbr0"});
    const auto probes = child.Events("received");
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(probes.front()["to"], "10.77.0.3");
    EXPECT_TRUE(base.Events("received").empty());
}

// ---- send -------------------------------------------------------------------------------

TEST_F(UpdateRun, SendUpdatesTheUnitAndItHoldsThePayload) {
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"}, {.env = {kJapanese}});
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);

    const auto out = Lines(send->Out());
    ASSERT_EQ(out.size(), 34U) << Trace(*send);
    EXPECT_EQ(out.front(), "10.77.0.2: Ver.1.20 → Ver.1.30");
    // Without a terminal, one plain line per accepted block.
    for (int n = 1; n <= 32; ++n) {
        EXPECT_EQ(out[static_cast<std::size_t>(n)], std::to_string(n) +
                                                        "/32 ブロック受け付け済み（" +
                                                        std::to_string(20 * n) + "/640 KiB）");
    }
    EXPECT_EQ(out.back(), "アップデートを完了しました。");
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    EXPECT_EQ(unit.Events("http-request").size(), 32U);
}

// A proxy named in the environment gets nothing: the unit answered a broadcast on the
// local subnet, and the blocks go to it directly.
TEST_F(UpdateRun, SendUpdatesTheUnitItselfWhateverProxyTheEnvironmentNames) {
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    SimulatedUnit proxy({"--no-udp", "--http-script", "*:status=200"}, UnitHost::B);
    ASSERT_TRUE(unit.Ready() && proxy.Ready());
    const std::string proxyValue = "=http://" + zeltest::HostAddress(UnitHost::B) + ":80/";
    const std::vector<std::string> variables = {"http_proxy", "all_proxy", "ALL_PROXY"};
    for (const std::string& variable : variables) {
        auto send = Run({"send", "--yes"}, {.env = {variable + proxyValue}});
        ASSERT_EQ(Finish(*send, kUpdate), kDone) << variable << "\n" << Trace(*send);
    }
    const auto payloads = unit.Events("http-payload");
    ASSERT_EQ(payloads.size(), variables.size());
    for (const SimEvent& payload : payloads) {
        EXPECT_EQ(payload["sha256"], zeltest::EmbeddedPayloadSha256());
    }
    EXPECT_TRUE(proxy.StopAndCollect("http-request").empty());
}

// The unit refuses block 5: the window's failure text with the status, then nothing more
// goes to the unit.
TEST_F(UpdateRun, ARefusedBlockEndsTheRunWithStatusOne) {
    SimulatedUnit unit({"--unit-version=0x0120", "--http-script=5:status=500"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"}, {.env = {kJapanese}});
    ASSERT_EQ(Finish(*send, kUpdate), kFailed) << Trace(*send);
    EXPECT_NE(send->Out().find("5/32 ブロック受け付け済み"), std::string::npos) << Trace(*send);
    EXPECT_EQ(send->Out().find("6/32 ブロック受け付け済み"), std::string::npos) << Trace(*send);
    EXPECT_NE(send->Err().find("アップデートできませんでした。\nStatus = 500\n"), std::string::npos)
        << Trace(*send);
    EXPECT_NE(send->Err().find("ブロック 5 が受け付けられませんでした。"), std::string::npos)
        << Trace(*send);
    EXPECT_EQ(unit.Events("http-request").size(), 6U);
}

// The unit answers block 7 with half an answer: its status line and then the end of the
// connection, or a status line that libcurl would take for 200. The unit never gave its
// word, so the run fails there with status 1, nothing after block 7 goes out, and the
// history tells that it failed at that block and why.
TEST_F(UpdateRun, HalfAnAnswerFailsTheRunAtItsBlock) {
    const std::string cut = "the unit's answer ended before its head was complete";
    for (const char* fault : {"cut-head", "garbled"}) {
        SimulatedUnit unit({"--unit-version=0x0120", std::string("--http-script=7:") + fault},
                           UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes"});
        ASSERT_EQ(Finish(*send, kUpdate), kFailed) << fault << "\n" << Trace(*send);
        EXPECT_NE(send->Out().find("7/32 blocks accepted"), std::string::npos) << Trace(*send);
        EXPECT_EQ(send->Out().find("8/32 blocks accepted"), std::string::npos) << Trace(*send);
        EXPECT_EQ(send->Out().find("The update is complete."), std::string::npos) << Trace(*send);
        EXPECT_NE(send->Err().find("The update failed. " + cut + "\nStatus = 0\n"),
                  std::string::npos)
            << Trace(*send);
        EXPECT_NE(send->Err().find("Block 7 was not accepted"), std::string::npos) << Trace(*send);
        const auto requests = unit.StopAndCollect("http-request");
        ASSERT_EQ(requests.size(), 8U) << fault << zeltest::RequestList(requests);
        EXPECT_EQ(requests.back()["block"], "7");
    }
    auto history = Run({"history"});
    ASSERT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
    const auto rows = Lines(history->Out());
    ASSERT_EQ(rows.size(), 3U) << Trace(*history);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_NE(rows[i].find("7/32"), std::string::npos) << rows[i];
        EXPECT_TRUE(rows[i].ends_with("failed at block 7: " + cut + ", Status = 0")) << rows[i];
    }
}

// The process stopped (Ctrl+Z) for 15 s, longer than the 12 s watchdog, while the unit's
// answer to block 5 came: that answer is the unit's word. Continued, zel-update goes on
// with block 6 and the unit sees every block once. (The scaled twin is
// http_one_copy_test's StoppedProcess.)
TEST_F(UpdateRun, RealTimeAStopLongerThanTheWatchdogLosesNoAnswer) {
    SimulatedUnit unit({"--unit-version=0x0120", "--http-script=5:delay=1000"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"});
    ASSERT_TRUE(unit.Said("block=5 verdict=ok", kUpdate));
    const auto stoppedAt = Clock::now();
    send->Signal(SIGSTOP);
    ASSERT_TRUE(send->Stopped(1s));
    ASSERT_TRUE(unit.Said("block=5 action=status status=200", 5s));
    std::this_thread::sleep_until(stoppedAt + 15s);
    ASSERT_EQ(unit.Events("http-request").size(), 6U) << "the stop came after block 5's answer";
    send->Signal(SIGCONT);
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    EXPECT_NE(send->Out().find("The update is complete."), std::string::npos) << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    const auto requests = unit.StopAndCollect("http-request");
    ASSERT_EQ(requests.size(), 32U) << "a block was sent again:" << zeltest::RequestList(requests);
    for (const SimEvent& r : requests) {
        EXPECT_EQ(r["verdict"], "ok") << "block " << r["block"];
    }
}

// Nobody answers: the run ends with status 3 once the passes are over, one for each of the
// two LANs though every round probed both, within the 7 s each that the window gives; it
// says why the unit may be hidden, and points to --address.
TEST_F(UpdateRun, NoUnitEndsWithStatusThreeWithinTheSearchTime) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"send", "--yes"}, std::vector<std::string>{"probe"}}) {
        SCOPED_TRACE(args.front());
        const auto start = Clock::now();
        auto run = Run(args);
        ASSERT_EQ(Finish(*run, kSearch), kNotFound) << Trace(*run);
        const auto took = Clock::now() - start;
        EXPECT_GE(took, 2 * 4900ms);
        EXPECT_LT(took, 2 * 7s);
        EXPECT_NE(run->Err().find("zel-update: The base unit was not found.\nA firewall on this "
                                  "computer may be dropping the answers that come to UDP port "
                                  "12104. To let them in, run one of these as root:\nufw allow "
                                  "12104/udp\nfirewall-cmd --add-port=12104/udp\n"),
                  std::string::npos)
            << Trace(*run);
        // Each program names itself.
        EXPECT_EQ(run->Err().find("zel-updater:"), std::string::npos) << Trace(*run);
        EXPECT_NE(run->Err().find("--address"), std::string::npos) << Trace(*run);
        EXPECT_EQ(run->Out(), "");
    }
}

// A noisy device on host B floods the finder's port with junk, and no unit answers: the
// cause is the flood, not a firewall, whose commands are not offered.
TEST_F(UpdateRun, UnderAJunkFloodTheCauseIsTheFloodNotAFirewall) {
    SimulatedUnit flood(
        {"--reply=silent", "--flood-to=" + zeltest::LanAddress() + ":12104", "--flood-every-ms=2"},
        UnitHost::B);
    ASSERT_TRUE(flood.Ready());
    const QRegularExpression cause(
        QStringLiteral("zel-update: The base unit was not found.\n[0-9]+ datagrams came to UDP "
                       "port 12104, but none was a unit's answer. As they came in, no firewall "
                       "stops them: another device on the network sends to this port. Check "
                       "that the base unit is on and connected to this LAN.\n"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"send", "--yes", "--timeout=2"},
          std::vector<std::string>{"probe", "--timeout=2"}}) {
        SCOPED_TRACE(args.front());
        auto run = Run(args);
        ASSERT_EQ(Finish(*run, kPass), kNotFound) << Trace(*run);
        EXPECT_TRUE(cause.match(QString::fromStdString(run->Err())).hasMatch()) << Trace(*run);
        EXPECT_EQ(run->Err().find("firewall-cmd"), std::string::npos) << Trace(*run);
    }
}

// Another program holds UDP port 12104 (here this test itself): no unit's answer could
// reach zel-update, so it says so at once, names the holder, and ends with a status of its
// own instead of searching and blaming a firewall.
TEST_F(UpdateRun, PortInUseIsSaidAtOnceWithItsHolderAndStatusSix) {
    const zeltest::UdpPeer squatter(0, 12104);
    ASSERT_TRUE(squatter.IsOpen());
    SimulatedUnit unit({}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    const std::string expected = PortHeldByThisTest();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"send", "--yes"}, std::vector<std::string>{"probe"},
          std::vector<std::string>{"probe", "--address=10.77.0.2", "--timeout=30"}}) {
        SCOPED_TRACE(args.back());
        const auto start = Clock::now();
        auto run = Run(args);
        ASSERT_EQ(Finish(*run, kPass), kPortInUse) << Trace(*run);
        EXPECT_LT(Clock::now() - start, 2s);
        EXPECT_EQ(run->Err(), expected) << Trace(*run);
        EXPECT_EQ(run->Out(), "");
    }
    EXPECT_TRUE(unit.Events("received").empty());
}

// --address refuses what cannot be a unit's address on this computer's networks, before
// anything goes out.
TEST_F(UpdateRun, AddressesThatNameNoUnitAreRefusedWithStatusTwo) {
    SimulatedUnit a({}, UnitHost::A);
    SimulatedUnit b({"--no-http"}, UnitHost::B);
    ASSERT_TRUE(a.Ready() && b.Ready());
    const struct {
        const char* address;
        const char* why;
    } cases[] = {
        {"10.77.0.255", "that is the broadcast address of 10.77.0.0/24"},
        {"10.77.0.0", "that is the network address of 10.77.0.0/24"},
        {"127.0.0.1", "127.0.0.0/8 is this computer itself"},
        {"0.1.2.3", "0.0.0.0/8 names no host"},
        {"255.255.255.255", "that is the broadcast address"},
        {"239.1.2.3", "that is a multicast address"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"probe", "send"}) {
            SCOPED_TRACE(std::string(command) + " " + c.address);
            const std::string address = std::string("--address=") + c.address;
            auto run = std::string(command) == "send" ? Run({command, "--yes", address})
                                                      : Run({command, address});
            ASSERT_EQ(Finish(*run, 5s), kUsage) << Trace(*run);
            EXPECT_NE(run->Err().find(std::string("not '") + c.address + "': " + c.why),
                      std::string::npos)
                << Trace(*run);
        }
    }
    EXPECT_TRUE(a.Events("received").empty());
    EXPECT_TRUE(b.Events("received").empty());
}

// --timeout is the whole search time, even beyond the passes: a unit that answers only
// after 7 s, when the one pass over the test LAN is over, is found in a further pass.
TEST_F(UpdateRun, ATimeoutLongerThanAPassKeepsProbingUntilItEnds) {
    SimulatedUnit unit({"--answer-after-ms=7000", "--no-http"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    const auto start = Clock::now();
    auto probe = Run({"probe", "--timeout=9"});
    ASSERT_EQ(Finish(*probe, 15s), kDone) << Trace(*probe);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 9s);
    EXPECT_LT(took, 11s);
    EXPECT_EQ(Lines(probe->Out()),
              std::vector<std::string>{"10.77.0.2        base unit   Ver.1.30  ztbr0"});
    EXPECT_NE(probe->Err().find("Probing for units for 9 s"), std::string::npos) << Trace(*probe);
}

// Behind a stateful host firewall the unit's answer to a broadcast is dropped, but the
// search also probes the neighbours the kernel lists, the unit among them (it asked for
// our address to answer), and the answer to that probe passes: probe lists the unit, send
// updates it without being told its address, and --address gets through as well.
TEST_F(UpdateRun, BehindAHostFirewallTheUnitIsFoundAndUpdated) {
    const zeltest::HostFirewall firewall;
    ASSERT_TRUE(firewall.Active()) << "nft could not set up the firewall";
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());

    auto probe = Run({"probe", "--timeout=2"});
    ASSERT_EQ(Finish(*probe, kPass), kDone) << Trace(*probe);
    EXPECT_EQ(Lines(probe->Out()),
              std::vector<std::string>{"10.77.0.2        base unit   Ver.1.20  ztbr0"})
        << Trace(*probe);
    const auto received = unit.Events("received");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front()["to"], "10.77.0.255");
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                            [](const SimEvent& e) { return e["to"] == "10.77.0.2"; }));

    auto send = Run({"send", "--yes"});
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());

    auto byAddress = Run({"send", "--yes", "--address=10.77.0.2"});
    ASSERT_EQ(Finish(*byAddress, kUpdate), kDone) << Trace(*byAddress);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    EXPECT_EQ(unit.Events("http-payload").size(), 2U);
}

// ---- several base units -----------------------------------------------------------------

// Two base units answer, A (Ver.1.20) first and B (Ver.1.10) 100 ms later.
std::vector<std::string> UnitB(const char* version) {
    return {std::string("--unit-version=") + version, "--reply-delay-ms=100"};
}

// With --yes a script never gets one of them: nothing goes to either, the run names both
// and ends with status 8. --address names the one to update, and only that one is.
TEST_F(UpdateRun, SeveralBaseUnitsAreNeverChosenOnAScriptsWord) {
    SimulatedUnit a({"--unit-version=0x0120"}, UnitHost::A);
    SimulatedUnit b(UnitB("0x0110"), UnitHost::B);
    ASSERT_TRUE(a.Ready() && b.Ready());
    auto send = Run({"send", "--yes"});
    ASSERT_EQ(Finish(*send, kPass), kSeveralUnits) << Trace(*send);
    EXPECT_NE(send->Err().find("zel-update: nothing sent: 2 base units answered; choose the one "
                               "to update with --address IP:\n"
                               "  10.77.0.2        Ver.1.20  ztbr0\n"
                               "  10.77.0.3        Ver.1.10  ztbr0\n"),
              std::string::npos)
        << Trace(*send);
    EXPECT_EQ(send->Out(), "") << Trace(*send);
    EXPECT_TRUE(a.Events("http-request").empty());
    EXPECT_TRUE(b.Events("http-request").empty());

    auto chosen = Run({"send", "--yes", "--address", "10.77.0.3"});
    ASSERT_EQ(Finish(*chosen, kUpdate), kDone) << Trace(*chosen);
    EXPECT_EQ(Lines(chosen->Out()).front(), "10.77.0.3: Ver.1.10 → Ver.1.30") << Trace(*chosen);
    EXPECT_EQ(ReceivedPayload(b), zeltest::EmbeddedPayloadSha256());
    EXPECT_TRUE(a.Events("http-request").empty());

    // The history holds the one update, of the unit that was updated.
    const QJsonObject o = OnlyRecord();
    EXPECT_EQ(o.value("address").toString(), QStringLiteral("10.77.0.3"));
    EXPECT_EQ(o.value("version_before").toString(), QStringLiteral("Ver.1.10"));
    EXPECT_EQ(o.value("outcome").toString(), QStringLiteral("done"));
}

// On a terminal the run lists them, numbered, and asks which one; an answer that names
// none is asked again, an empty one updates none. The unit chosen is updated without a
// second question, unless it already runs the image's version.
TEST_F(UpdateRun, OnATerminalTheUserChoosesOneOfSeveralBaseUnits) {
    const struct {
        const char* why;
        const char* versionB;
        const char* listedB;
        std::vector<std::pair<std::string, std::string>> steps; // what is asked, the answer
        int status;
        bool updatesB;
    } cases[] = {
        {"a number that names none, then the second",
         "0x0110",
         "Ver.1.10",
         {{"Which one should be updated? [1-2, Enter for none] ", "3\n"},
          {"Type a number from 1 to 2, or only Enter to update none.\r\n"
           "Which one should be updated? [1-2, Enter for none] ",
           "2\n"}},
         kDone,
         true},
        {"Enter alone",
         "0x0110",
         "Ver.1.10",
         {{"Which one should be updated? [1-2, Enter for none] ", "\n"}},
         kFailed,
         false},
        {"the second already runs the image's version",
         "0x0130",
         "Ver.1.30",
         {{"Which one should be updated? [1-2, Enter for none] ", " 2 \n"},
          {"Install Ver.1.30 again? [y/N] ", "n\n"}},
         kFailed,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedUnit a({"--unit-version=0x0120"}, UnitHost::A);
        SimulatedUnit b(UnitB(c.versionB), UnitHost::B);
        ASSERT_TRUE(a.Ready() && b.Ready());
        auto send = Run({"send"}, {.env = {}, .terminal = true});
        for (const auto& [asked, answer] : c.steps) {
            ASSERT_TRUE(send->WaitForOut(asked, kPass)) << Trace(*send);
            send->Type(answer);
        }
        ASSERT_EQ(Finish(*send, kUpdate), c.status) << Trace(*send);
        const std::string out = send->Out();
        const std::string listed = std::string("2 base units answered:\r\n"
                                               "  1) 10.77.0.2        Ver.1.20  ztbr0\r\n"
                                               "  2) 10.77.0.3        ") +
                                   c.listedB + "  ztbr0\r\n";
        EXPECT_NE(out.find(listed), std::string::npos) << Trace(*send);
        EXPECT_EQ(out.find("Update? [y/N]"), std::string::npos) << Trace(*send);
        EXPECT_TRUE(a.Events("http-request").empty());
        if (c.updatesB) {
            EXPECT_NE(out.find("10.77.0.3: Ver.1.10 → Ver.1.30"), std::string::npos);
            EXPECT_EQ(ReceivedPayload(b), zeltest::EmbeddedPayloadSha256());
        } else {
            EXPECT_NE(out.find("Not updated."), std::string::npos) << Trace(*send);
            EXPECT_TRUE(b.Events("http-request").empty());
        }
    }
    // The one update is the chosen unit's.
    const QJsonObject o = OnlyRecord();
    EXPECT_EQ(o.value("address").toString(), QStringLiteral("10.77.0.3"));
    EXPECT_EQ(o.value("version_before").toString(), QStringLiteral("Ver.1.10"));
}

// ---- --verify ---------------------------------------------------------------------------

// The unit restarts for 3 s after the last block, then answers with the new version.
TEST_F(UpdateRun, VerifyWaitsThroughTheRestartUntilTheNewVersionAnswers) {
    SimulatedUnit unit({"--unit-version=0x0120", "--restart-ms=3000", "--version-after=0x0130"},
                       UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes", "--verify=20"});
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    EXPECT_EQ(Lines(send->Out()).back(), "10.77.0.2 now runs Ver.1.30") << Trace(*send);
    const auto restarting = unit.Events("restarting");
    ASSERT_EQ(restarting.size(), 1U);
    // It probed the unit's address while the unit was silent, and took the answer after.
    std::vector<SimEvent> after;
    bool restarted = false;
    for (const SimEvent& e : unit.Events("")) {
        restarted = restarted || e.name == "restarting";
        if (restarted && (e.name == "unanswered" || e.name == "sent")) {
            after.push_back(e);
        }
    }
    ASSERT_GE(after.size(), 2U);
    EXPECT_EQ(after.front()["reason"], "restarting");
    EXPECT_EQ(after.front()["to"], "10.77.0.1:12104");
    EXPECT_EQ(after.back().name, "sent");
    EXPECT_EQ(after.back()["bytes"].substr(14, 6), "800130"); // base unit, Ver.1.30
}

// A unit that comes back with its old version is not verified: status 5, and it says what
// the unit answers.
TEST_F(UpdateRun, AUnitThatComesBackWithItsOldVersionIsNotVerified) {
    SimulatedUnit unit({"--unit-version=0x0120", "--version-after=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    const auto start = Clock::now();
    auto send = Run({"send", "--yes", "--verify=2"});
    ASSERT_EQ(Finish(*send, kUpdate), kNotVerified) << Trace(*send);
    EXPECT_LT(Clock::now() - start, 15s);
    EXPECT_NE(send->Err().find("10.77.0.2 did not come back with Ver.1.30 or later within 2 s; "
                               "it answers with Ver.1.20"),
              std::string::npos)
        << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
}

// A unit that already ran the image's version may still answer from its old firmware
// before it restarts. Only an answer after it went silent, or one that names a version
// other than before, counts: the answer from before the restart is no proof, and a unit
// that never goes silent is not verified.
TEST_F(UpdateRun, VerifyTakesOnlyAnAnswerFromAfterTheRestart) {
    const struct {
        const char* why;
        std::vector<std::string> unit;
        int status;
        std::string says;    // on standard output when verified, else on standard error
        bool throughSilence; // probes went unanswered while the unit restarted
    } cases[] = {
        {"answers first, comes back older",
         {"--restart-delay-ms=700", "--restart-ms=700", "--version-after=0x0120"},
         kNotVerified,
         "10.77.0.2 did not come back with Ver.1.30 or later within 3 s; it answers with "
         "Ver.1.20\n",
         true},
        {"never restarts",
         {},
         kNotVerified,
         "10.77.0.2 did not come back with Ver.1.30 or later within 3 s; it answers with "
         "Ver.1.30, but it never stopped answering",
         false},
        {"answers first, comes back with the image's version",
         {"--restart-delay-ms=700", "--restart-ms=700"},
         kDone,
         "10.77.0.2 now runs Ver.1.30\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedUnit unit(c.unit, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes", "--allow-reinstall", "--verify=3"});
        ASSERT_EQ(Finish(*send, kUpdate), c.status) << Trace(*send);
        EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
        EXPECT_NE((c.status == kDone ? send->Out() : send->Err()).find(c.says), std::string::npos)
            << Trace(*send);
        const auto silent = unit.Events("unanswered");
        if (c.throughSilence) {
            // It heard the old firmware's answers and went on probing through the restart.
            EXPECT_GE(silent.size(), 2U);
        }
    }
}

// Ctrl+C during the wait ends it at once, with status 130; the history keeps that the
// check was cut short, beside the update that was done.
TEST_F(UpdateRun, VerifyEndsAtOnceOnCtrlC) {
    SimulatedUnit unit({"--unit-version=0x0120", "--restart-ms=60000"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes", "--verify=60"});
    ASSERT_TRUE(send->WaitForErr("Waiting up to 60 s", kUpdate)) << Trace(*send);
    ASSERT_TRUE(unit.WaitForEvents("unanswered", 2, 5s));
    const auto interrupted = Clock::now();
    send->Signal(SIGINT);
    ASSERT_EQ(Finish(*send, 5s), kInterrupted) << Trace(*send);
    EXPECT_LT(Clock::now() - interrupted, 1s);

    const QJsonObject o = OnlyRecord();
    EXPECT_EQ(o.value("outcome").toString(), QStringLiteral("done"));
    EXPECT_EQ(o.value("verify").toString(), QStringLiteral("interrupted"));
}

// ---- the question -----------------------------------------------------------------------

// Another program takes UDP port 12104 while the blocks go out: the check cannot listen for
// the unit. It says so at once as probe does, with probe's status, not "not verified" after
// the whole wait; the image went out all the same, and the history keeps why.
TEST_F(UpdateRun, VerifyWithThePortTakenSaysSoAsProbeDoes) {
    SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=100", "--restart-ms=600",
                        "--version-after=0x0130"},
                       UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes", "--verify=30"});
    ASSERT_TRUE(send->WaitForOut("5/32 blocks accepted", kUpdate)) << Trace(*send);
    const zeltest::UdpPeer squatter(0, 12104);
    ASSERT_TRUE(squatter.IsOpen());
    ASSERT_TRUE(unit.Said("http-payload blocks=32", kUpdate));
    ASSERT_EQ(Finish(*send, 5s), kPortInUse) << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    EXPECT_EQ(Lines(send->Out()).back(), "The update is complete.") << Trace(*send);
    EXPECT_TRUE(send->Err().ends_with(
        PortHeldByThisTest() +
        "zel-update: The image was sent, but the update is not verified: once the port is free, "
        "zel-update probe --address=10.77.0.2 shows the unit's version.\n"))
        << Trace(*send);
    EXPECT_EQ(send->Err().find("did not come back"), std::string::npos) << Trace(*send);

    const QJsonObject record = OnlyRecord();
    EXPECT_EQ(record.value("outcome").toString(), QStringLiteral("done"));
    EXPECT_EQ(record.value("verify").toString(), QStringLiteral("not_verified"));
    EXPECT_EQ(("zel-update: " + record.value("verify_note").toString() + "\n").toStdString(),
              PortHeldByThisTest());
}

// No terminal to ask on and no --yes: refused before anything goes out.
TEST_F(UpdateRun, WithoutATerminalAndWithoutYesNothingReachesTheUnit) {
    SimulatedUnit unit({}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send"});
    ASSERT_EQ(Finish(*send, 5s), kUsage) << Trace(*send);
    EXPECT_NE(send->Err().find("--yes"), std::string::npos) << Trace(*send);
    EXPECT_TRUE(unit.Events("received").empty());
    EXPECT_TRUE(unit.Events("http-request").empty());
}

// On a terminal the run asks; anything but yes sends nothing.
TEST_F(UpdateRun, OnATerminalAnAnswerOtherThanYesSendsNothing) {
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    for (const char* answer : {"n\n", "\n", "maybe\n"}) {
        SCOPED_TRACE(answer);
        auto send = Run({"send"}, {.env = {}, .terminal = true});
        ASSERT_TRUE(send->WaitForOut("Update? [y/N] ", kPass)) << Trace(*send);
        send->Type(answer);
        ASSERT_EQ(Finish(*send, 5s), kFailed) << Trace(*send);
        EXPECT_NE(send->Out().find("Not updated."), std::string::npos) << Trace(*send);
    }
    EXPECT_TRUE(unit.Events("http-request").empty());
}

// ---- a unit on the image's version, or a newer one ---------------------------------------

// With --yes, a unit that already runs the image's version, or a newer one, is left alone
// unless the matching option allows it: status 2, and not one request reaches the unit.
TEST_F(UpdateRun, WithYesAUnitOnTheSameOrANewerVersionIsLeftAlone) {
    const struct {
        const char* unitVersion;
        std::vector<std::string> args;
        std::string note;    // on standard output
        std::string refusal; // on standard error
    } cases[] = {
        {"--unit-version=0x0130",
         {"send", "--yes"},
         "10.77.0.2 already runs Ver.1.30, the version of the image.",
         "add --allow-reinstall"},
        {"--unit-version=0x0130",
         {"send", "--yes", "--allow-older"},
         "already runs Ver.1.30",
         "add --allow-reinstall"},
        {"--unit-version=0x0131",
         {"send", "--yes"},
         "10.77.0.2 runs Ver.1.31, newer than the image's Ver.1.30: this would install an older "
         "version.",
         "add --allow-older"},
        {"--unit-version=0x0131",
         {"send", "--yes", "--allow-reinstall", "--verify=5"},
         "this would install an older version",
         "add --allow-older"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitVersion + std::string(" ") + c.args.back());
        SimulatedUnit unit({c.unitVersion}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run(c.args);
        ASSERT_EQ(Finish(*send, kPass), kUsage) << Trace(*send);
        EXPECT_NE(send->Out().find(c.note), std::string::npos) << Trace(*send);
        EXPECT_NE(send->Err().find("zel-update: nothing sent"), std::string::npos) << Trace(*send);
        EXPECT_NE(send->Err().find(c.refusal), std::string::npos) << Trace(*send);
        EXPECT_TRUE(unit.Events("http-request").empty());
    }
    // Nothing went out, so the history holds nothing.
    auto history = Run({"history", "--json"});
    ASSERT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
    EXPECT_EQ(history->Out(), "");

    // With the option that allows it, the update goes ahead.
    const struct {
        const char* unitVersion;
        const char* allow;
    } allowed[] = {{"--unit-version=0x0130", "--allow-reinstall"},
                   {"--unit-version=0x0131", "--allow-older"}};
    for (const auto& a : allowed) {
        SCOPED_TRACE(a.allow);
        SimulatedUnit unit({a.unitVersion}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes", a.allow});
        ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
        EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    }
}

// On a terminal the run asks in words that say what would happen; no sends nothing, yes
// sends the image.
TEST_F(UpdateRun, OnATerminalASameOrNewerVersionIsAskedAbout) {
    const struct {
        const char* unitVersion;
        const char* question;
        const char* answer;
        int status;
    } cases[] = {
        {"--unit-version=0x0130", "Install Ver.1.30 again? [y/N] ", "n\n", kFailed},
        {"--unit-version=0x0131", "Install the older Ver.1.30? [y/N] ", "\n", kFailed},
        {"--unit-version=0x0131", "Install the older Ver.1.30? [y/N] ", "yes\n", kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question + std::string(c.answer));
        SimulatedUnit unit({c.unitVersion}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send"}, {.env = {}, .terminal = true});
        ASSERT_TRUE(send->WaitForOut(c.question, kPass)) << Trace(*send);
        send->Type(c.answer);
        ASSERT_EQ(Finish(*send, kUpdate), c.status) << Trace(*send);
        if (c.status == kDone) {
            EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
        } else {
            EXPECT_NE(send->Out().find("Not updated."), std::string::npos) << Trace(*send);
            EXPECT_TRUE(unit.Events("http-request").empty());
        }
    }
}

// ---- the update history -----------------------------------------------------------------

// Each update leaves one record, and `zel-update history` lists it: as a table for a
// person and as JSON lines for a script.
TEST_F(UpdateRun, TheHistoryListsEachUpdateWithItsOutcome) {
    {
        SimulatedUnit unit({"--unit-version=0x0120", "--restart-ms=600", "--version-after=0x0130"},
                           UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes", "--verify=10"});
        ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    }
    {
        SimulatedUnit unit({"--unit-version=0x0120", "--http-script=5:status=500"}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes"});
        ASSERT_EQ(Finish(*send, kUpdate), kFailed) << Trace(*send);
    }

    auto text = Run({"history"});
    ASSERT_EQ(Finish(*text, 5s), kDone) << Trace(*text);
    EXPECT_EQ(text->Err(), "");
    const auto lines = Lines(text->Out());
    ASSERT_EQ(lines.size(), 3U) << Trace(*text);
    EXPECT_EQ(lines[0],
              "Started              By        Unit             Before    Blocks  Took    Outcome");
    const QRegularExpression row(QRegularExpression::anchoredPattern(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  terminal  10\.77\.0\.2        Ver\.1\.20  )"
        R"((\d+/32) +[0-9.]+ s +(.*))"));
    const struct {
        const char* blocks;
        const char* outcome;
    } expected[] = {{"32/32", "done, verified: Ver.1.30"},
                    {"5/32", "refused at block 5, Status = 500"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto match = row.match(QString::fromStdString(lines[i + 1]));
        ASSERT_TRUE(match.hasMatch()) << lines[i + 1];
        EXPECT_EQ(match.captured(1).toStdString(), expected[i].blocks);
        EXPECT_EQ(match.captured(2).toStdString(), expected[i].outcome);
    }

    auto json = Run({"history", "--json"});
    ASSERT_EQ(Finish(*json, 5s), kDone) << Trace(*json);
    const auto objects = Lines(json->Out());
    ASSERT_EQ(objects.size(), 2U) << Trace(*json);
    const QJsonObject done = JsonLine(objects[0]);
    const QJsonObject refused = JsonLine(objects[1]);
    for (const QJsonObject& o : {done, refused}) {
        EXPECT_EQ(o.value("front_end").toString(), QStringLiteral("terminal"));
        EXPECT_EQ(o.value("address").toString(), QStringLiteral("10.77.0.2"));
        EXPECT_EQ(o.value("unit_type").toInt(), 0x80);
        EXPECT_EQ(o.value("version_before").toString(), QStringLiteral("Ver.1.20"));
        EXPECT_EQ(o.value("image_version").toString(), QStringLiteral("Ver.1.30"));
        const QDateTime started =
            QDateTime::fromString(o.value("started").toString(), Qt::ISODateWithMs);
        const QDateTime ended =
            QDateTime::fromString(o.value("ended").toString(), Qt::ISODateWithMs);
        EXPECT_TRUE(started.isValid() && ended.isValid() && started <= ended);
        EXPECT_GE(o.value("duration_ms").toInt(-1), 0);
        EXPECT_NE(o.value("id").toString(), QString());
    }
    EXPECT_NE(done.value("id"), refused.value("id"));
    EXPECT_EQ(done.value("outcome").toString(), QStringLiteral("done"));
    EXPECT_EQ(done.value("blocks_accepted").toInt(), 32);
    EXPECT_EQ(done.value("verify").toString(), QStringLiteral("verified"));
    EXPECT_EQ(done.value("verify_version").toString(), QStringLiteral("Ver.1.30"));
    EXPECT_EQ(refused.value("outcome").toString(), QStringLiteral("refused"));
    EXPECT_EQ(refused.value("blocks_accepted").toInt(), 5);
    EXPECT_EQ(refused.value("status").toInt(), 500);
    EXPECT_FALSE(refused.contains("verify"));
}

// A transfer cut by SIGKILL leaves its start without an end. While it ran, the history
// said so; after, it lists it as cut, and the next start of zel-update says so on
// screen until an update of that unit runs to its end.
TEST_F(UpdateRun, TheHistoryTellsOfAnUpdateThatWasCut) {
    const std::string notice = "zel-update: the update of 10.77.0.2 started at ";
    const std::string noticeEnd = " did not finish: run the update again";
    {
        SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=150"}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes"});
        ASSERT_TRUE(send->WaitForOut("5/32 blocks accepted", kUpdate)) << Trace(*send);
        auto running = Run({"history", "--json"});
        ASSERT_EQ(Finish(*running, 5s), kDone) << Trace(*running);
        ASSERT_EQ(Lines(running->Out()).size(), 1U) << Trace(*running);
        EXPECT_EQ(JsonLine(Lines(running->Out())[0]).value("outcome").toString(),
                  QStringLiteral("running"));
        send->Signal(SIGKILL);
        ASSERT_EQ(Finish(*send, 5s), 128 + SIGKILL);
        EXPECT_EQ(ReceivedPayload(unit), "") << "the cut transfer was not cut";
    }

    auto history = Run({"history"});
    ASSERT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
    const auto lines = Lines(history->Out());
    ASSERT_EQ(lines.size(), 2U) << Trace(*history);
    EXPECT_TRUE(lines[1].ends_with("terminal  10.77.0.2        Ver.1.20  -       -       cut: did "
                                   "not finish"))
        << lines[1];

    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    // The next start says so, whatever the command; so does the update that settles it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"probe", "--timeout=1"},
                                                 std::vector<std::string>{"send", "--yes"}}) {
        SCOPED_TRACE(args.front());
        auto run = Run(args);
        ASSERT_EQ(Finish(*run, kUpdate), kDone) << Trace(*run);
        const QRegularExpression line(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(QString::fromStdString(notice)) +
            R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)" +
            QRegularExpression::escape(QString::fromStdString(noticeEnd))));
        const auto errors = Lines(run->Err());
        EXPECT_EQ(std::ranges::count_if(errors,
                                        [&](const std::string& e) {
                                            return line.match(QString::fromStdString(e)).hasMatch();
                                        }),
                  1)
            << Trace(*run);
    }
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    auto settled = Run({"probe", "--timeout=1"});
    ASSERT_EQ(Finish(*settled, kPass), kDone) << Trace(*settled);
    EXPECT_EQ(settled->Err().find("did not finish"), std::string::npos) << Trace(*settled);
}

// A damaged line is skipped with a warning that names it, and the rest is listed; an
// empty history says so; a history that cannot be read ends with status 1.
TEST_F(UpdateRun, TheHistorySkipsADamagedLineAndSaysWhatItCannotRead) {
    auto empty = Run({"history"});
    ASSERT_EQ(Finish(*empty, 5s), kDone) << Trace(*empty);
    EXPECT_EQ(empty->Out(), "No update has been recorded yet (" + HistoryPath() + ").\n");

    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(HistoryPath())).path()));
    {
        QFile file(QString::fromStdString(HistoryPath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"id":"a1","front_end":"window","address":"10.77.0.2","started":"2025-05-01T10:00:03.000Z"})"
            "\n"
            R"({"id":"a1","ended":"2025-05-01T10:00:04.000Z","outcome":"done","blocks_accepted":32})"
            "\n"
            "\x01\x02 not a record\n"
            R"({"id":"a2","front_end":"terminal","address":"10.77.0.3","started":"2025-05-02T10:00:03.000Z"})"
            "\n"
            R"({"id":"a2","ended":"2025-05-02T10:00:04.000Z","outcome":"refused","blocks_accepted":5,"status":404})"
            "\n");
    }
    auto history = Run({"history"});
    ASSERT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
    EXPECT_EQ(history->Err(),
              "zel-update: " + HistoryPath() + ": line 3: not a JSON object; skipped\n");
    const auto lines = Lines(history->Out());
    ASSERT_EQ(lines.size(), 3U) << Trace(*history);
    EXPECT_TRUE(lines[1].ends_with("done")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("refused at block 5, Status = 404")) << lines[2];

    QTemporaryDir other;
    const std::string blocked = other.filePath(QStringLiteral("not-a-directory")).toStdString();
    ASSERT_TRUE(QFile(QString::fromStdString(blocked)).open(QIODevice::WriteOnly));
    auto unreadable = Run({"history"}, {.env = {"XDG_STATE_HOME=" + blocked}});
    ASSERT_EQ(Finish(*unreadable, 5s), kFailed) << Trace(*unreadable);
    EXPECT_NE(unreadable->Err().find("zel-update: cannot read the update history: " + blocked),
              std::string::npos)
        << Trace(*unreadable);
    EXPECT_EQ(unreadable->Out(), "");
}

// A FIFO where the history file should be holds nothing up: the start reads past it, the
// update goes on with the usual line, and `history` says why it cannot read it.
TEST_F(UpdateRun, TheHistoryFileAsAFifoHoldsNothingUp) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(HistoryPath())).path()));
    ASSERT_EQ(::mkfifo(HistoryPath().c_str(), 0600), 0);
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"});
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    EXPECT_EQ(Count(send->Err(), "zel-update: cannot keep the update history (" + HistoryPath() +
                                     ": not a regular file); the update goes on\n"),
              1U)
        << Trace(*send);
    auto history = Run({"history"});
    ASSERT_EQ(Finish(*history, 5s), kFailed) << Trace(*history);
    EXPECT_EQ(history->Err(), "zel-update: cannot read the update history: " + HistoryPath() +
                                  ": not a regular file\n");
}

// The disk fills while the blocks go out, and the end line is left half-written: the run
// says so at its end, and is done all the same. After, `history` and the next start call
// the update one that may not have finished, not one that was cut.
TEST_F(UpdateRun, TheHistoryTellsOfAnUpdateWhoseEndAFullDiskCut) {
    zeltest::SmallDisk disk;
    ASSERT_EQ(disk.Error(), "");
    const std::string state = "XDG_STATE_HOME=" + disk.Path();
    const std::string path = disk.Path() + "/zel-updater/history.jsonl";
    {
        SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=100"}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes"}, {.env = {state}});
        ASSERT_TRUE(send->WaitForOut("5/32 blocks accepted", kUpdate)) << Trace(*send);
        ASSERT_TRUE(disk.FillLeaving(path, 60)) << disk.Error();
        ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
        EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
        EXPECT_EQ(Lines(send->Out()).back(), "The update is complete.");
        EXPECT_EQ(Count(send->Err(), "zel-update: the end of this update could not be recorded (" +
                                         path +
                                         ": No space left on device): the history may tell of "
                                         "it as an update that did not finish\n"),
                  1U)
            << Trace(*send);
    }
    disk.Free();

    auto history = Run({"history"}, {.env = {state}});
    ASSERT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
    // The start, the filler's line of spaces, the end cut short.
    EXPECT_EQ(history->Err(), "zel-update: " + path +
                                  ": line 3: cut short (the disk may have been full); skipped\n");
    const auto lines = Lines(history->Out());
    ASSERT_EQ(lines.size(), 2U) << Trace(*history);
    EXPECT_TRUE(lines[1].ends_with("terminal  10.77.0.2        Ver.1.20  -       -       may not "
                                   "have finished: its end could not be recorded"))
        << lines[1];
    auto json = Run({"history", "--json"}, {.env = {state}});
    ASSERT_EQ(Finish(*json, 5s), kDone) << Trace(*json);
    ASSERT_EQ(Lines(json->Out()).size(), 1U) << Trace(*json);
    EXPECT_EQ(JsonLine(Lines(json->Out())[0]).value("outcome").toString(),
              QStringLiteral("unknown"));

    auto probe = Run({"probe", "--timeout=1"}, {.env = {state}});
    ASSERT_EQ(Finish(*probe, kPass), kNotFound) << Trace(*probe);
    const QRegularExpression notice(QRegularExpression::anchoredPattern(
        R"(zel-update: the update of 10\.77\.0\.2 started at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"
        R"(may not have finished \(its end could not be recorded\): if the unit does not run )"
        R"(Ver\.1\.30, run the update again)"));
    const auto errors = Lines(probe->Err());
    EXPECT_EQ(std::ranges::count_if(errors,
                                    [&](const std::string& e) {
                                        return notice.match(QString::fromStdString(e)).hasMatch();
                                    }),
              1)
        << Trace(*probe);
    EXPECT_EQ(probe->Err().find("did not finish"), std::string::npos) << Trace(*probe);
}

// One line far longer than any record hides none: `history` lists the records around it
// and names it by its number in the file. The next send rewrites the file, keeping them
// all, and still tells of the cut one among them.
TEST_F(UpdateRun, TheHistoryListsEveryRecordAroundALongLine) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(HistoryPath())).path()));
    {
        QFile file(QString::fromStdString(HistoryPath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"id":"a1","front_end":"window","address":"10.77.0.2","started":"2025-05-01T10:00:03.000Z"})"
            "\n"
            R"({"id":"a1","ended":"2025-05-01T10:00:04.000Z","outcome":"done","blocks_accepted":32})"
            "\n"
            R"({"id":"a2","front_end":"window","address":"10.77.0.3","started":"2025-05-02T10:00:03.000Z"})"
            "\n");
        file.write(QByteArray(5 << 20, 'x') + '\n');
        file.write(
            R"({"id":"a3","front_end":"terminal","address":"10.77.0.2","started":"2025-05-03T10:00:03.000Z"})"
            "\n"
            R"({"id":"a3","ended":"2025-05-03T10:00:04.000Z","outcome":"refused","blocks_accepted":5,"status":404})"
            "\n");
    }
    const auto expectListed = [&](std::size_t rows, const std::string& errors) {
        auto history = Run({"history"});
        ASSERT_EQ(Finish(*history, 5s), kDone) << Trace(*history);
        EXPECT_EQ(history->Err(), errors);
        const auto lines = Lines(history->Out());
        ASSERT_EQ(lines.size(), rows + 1) << Trace(*history);
        EXPECT_TRUE(lines[1].ends_with("done")) << lines[1];
        EXPECT_TRUE(lines[2].ends_with("cut: did not finish")) << lines[2];
        EXPECT_TRUE(lines[3].ends_with("refused at block 5, Status = 404")) << lines[3];
    };
    expectListed(3, "zel-update: " + HistoryPath() +
                        ": line 4: longer than 64 KiB, not read; skipped\n");

    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"});
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    EXPECT_NE(send->Err().find("the update of 10.77.0.3 started at "), std::string::npos)
        << Trace(*send);
    expectListed(4, "");
    EXPECT_LT(QFileInfo(QString::fromStdString(HistoryPath())).size(), 4096);
}

// A state directory that cannot be written costs one line on standard error; the update
// goes on and ends as it would have.
TEST_F(UpdateRun, AnUnwritableHistoryCostsOneLineAndTheUpdateGoesOn) {
    QTemporaryDir other;
    const std::string blocked = other.filePath(QStringLiteral("not-a-directory")).toStdString();
    ASSERT_TRUE(QFile(QString::fromStdString(blocked)).open(QIODevice::WriteOnly));
    SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"}, {.env = {"XDG_STATE_HOME=" + blocked, kJapanese}});
    ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
    const auto errors = Lines(send->Err());
    EXPECT_EQ(std::ranges::count_if(errors,
                                    [&](const std::string& e) {
                                        return e.starts_with("zel-update: アップデートの記録を"
                                                             "残せません（" +
                                                             blocked);
                                    }),
              1)
        << Trace(*send);
    EXPECT_EQ(Lines(send->Out()).back(), "アップデートを完了しました。");
}

// ---- Ctrl+C -----------------------------------------------------------------------------

// Whether a block was ever in two requests that were open at the unit at once, by its
// log: a request is open from its line until it is answered or the client goes.
bool SawABlockTwiceAtOnce(const std::vector<SimEvent>& log) {
    std::map<std::string, std::string> open; // connection -> block
    for (const SimEvent& e : log) {
        if (e.name == "http-request" && e["verdict"] != "bad") {
            for (const auto& [conn, block] : open) {
                if (block == e["block"]) {
                    return true;
                }
            }
            open[e["conn"]] = e["block"];
        } else if ((e.name == "http-answer" && e["action"] != "hang") || e.name == "http-gone" ||
                   e.name == "http-drop") {
            open.erase(e["conn"]);
        }
    }
    return false;
}

// Block 10 hangs at the unit. The first Ctrl+C only warns; the second, within 3 s, aborts
// the request in flight: status 130, the last accepted block named, the connection closed,
// and no block sent twice at once or after.
TEST_F(UpdateRun, ASecondInterruptMidTransferAbortsTheRequestInFlight) {
    SimulatedUnit unit({"--unit-version=0x0120", "--http-script=10:hang=1"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto send = Run({"send", "--yes"});
    ASSERT_TRUE(send->WaitForOut("10/32 blocks accepted", kUpdate)) << Trace(*send);
    ASSERT_TRUE(unit.Said("block=10 action=hang", 10s));

    send->Signal(SIGINT);
    ASSERT_TRUE(send->WaitForErr("press Ctrl+C again within 3 s", 5s)) << Trace(*send);
    EXPECT_FALSE(send->ExitStatus(500ms).has_value()) << "a first Ctrl+C ended the run";

    const auto second = Clock::now();
    send->Signal(SIGINT);
    ASSERT_EQ(Finish(*send, 5s), kInterrupted) << Trace(*send);
    EXPECT_LT(Clock::now() - second, 2s);
    EXPECT_NE(send->Err().find("the last block the unit accepted is block 9 (10 of 32)"),
              std::string::npos)
        << Trace(*send);
    EXPECT_EQ(send->Out().find("11/32"), std::string::npos) << Trace(*send);

    // The aborted connection is closed with the program.
    ASSERT_TRUE(unit.WaitForEvents("http-gone", 1, 5s));
    const auto log = unit.StopAndCollect();
    EXPECT_FALSE(SawABlockTwiceAtOnce(log));
    const auto requests = std::count_if(log.begin(), log.end(),
                                        [](const SimEvent& e) { return e.name == "http-request"; });
    EXPECT_EQ(requests, 11) << "blocks 0 to 10, each once";
}

// During the search, Ctrl+C ends the run at once.
TEST_F(UpdateRun, AnInterruptDuringTheSearchEndsItAtOnce) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"send", "--yes"}, std::vector<std::string>{"probe"}}) {
        SCOPED_TRACE(args.front());
        auto run = Run(args);
        ASSERT_TRUE(run->WaitForErr("…", 5s)) << Trace(*run);
        std::this_thread::sleep_for(300ms);
        const auto interrupted = Clock::now();
        run->Signal(SIGINT);
        ASSERT_EQ(Finish(*run, 5s), kInterrupted) << Trace(*run);
        EXPECT_LT(Clock::now() - interrupted, 1s);
    }
}

// ---- the lock ---------------------------------------------------------------------------

// "(user root, PID 123)": how a second copy names the holder of the lock.
std::string HeldBy(pid_t pid) {
    return "is running (user " + zeltest::ThisUserName() + ", PID " + std::to_string(pid) + ")";
}

// A copy that was started without the first's runtime directory (su, sudo, cron, SSH),
// with another TMPDIR or home, never updates the unit beside it: it sends nothing, says
// who runs, and exits 4. The unit gets the first copy's 32 blocks, each once and in order.
TEST_F(UpdateRun, TwoCopiesNeverUpdateTheUnitAtOnceWhateverTheirEnvironment) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const std::string other = elsewhere.path().toStdString();
    SimulatedUnit unit({"--unit-version=0x0120", "--http-script=*:delay=150"}, UnitHost::A);
    ASSERT_TRUE(unit.Ready());
    auto first = Run({"send", "--yes"});
    ASSERT_TRUE(unit.Said("block=2 verdict=ok", 15s)) << Trace(*first);
    // What the log holds so far: the first copy's search.
    const std::size_t probes = unit.Events("received", 0ms).size();
    const std::vector<std::vector<std::string>> environments = {
        {"XDG_RUNTIME_DIR", "TMPDIR=" + other},
        {"XDG_RUNTIME_DIR=" + other, "HOME=" + other, "XDG_STATE_HOME=" + other},
        {kJapanese},
    };
    for (const auto& env : environments) {
        auto second = Run({"send", "--yes"}, {.env = env});
        EXPECT_EQ(Finish(*second, 5s), kLocked) << env.front() << "\n" << Trace(*second);
        EXPECT_EQ(second->Out(), "") << env.front();
        const std::string said = env.front() == kJapanese
                                     ? "（ユーザー " + zeltest::ThisUserName() + "、PID " +
                                           std::to_string(first->Pid()) + "）"
                                     : HeldBy(first->Pid());
        EXPECT_NE(second->Err().find(said), std::string::npos) << Trace(*second);
    }
    ASSERT_EQ(Finish(*first, kUpdate), kDone) << Trace(*first);
    EXPECT_EQ(zeltest::BlockOrder(unit.Events("http-request")), zeltest::EveryBlockOnceInOrder());
    EXPECT_EQ(unit.Events("received").size(), probes) << "a turned-away copy searched";
    EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
}

// The window and zel-update share the single-instance lock: whichever runs first keeps it.
TEST_F(UpdateRun, TheWindowAndTheTerminalShareTheSingleInstanceLock) {
    {
        // The window searches a LAN with no unit and stays open.
        zeltest::Subprocess window({std::getenv("ZEL_APP")}, {RuntimeEnv()});
        ASSERT_TRUE(window.Started());
        const auto deadline = Clock::now() + 10s;
        while (!zeltest::UpdaterLockHolder() && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(zeltest::UpdaterLockHolder(), window.Pid()) << "the window did not take the lock";
        auto send = Run({"send", "--yes"}, {.env = {"XDG_RUNTIME_DIR"}});
        ASSERT_EQ(Finish(*send, 5s), kLocked) << Trace(*send);
        EXPECT_NE(send->Err().find("another copy of the updater"), std::string::npos)
            << Trace(*send);
        EXPECT_NE(send->Err().find(HeldBy(window.Pid())), std::string::npos) << Trace(*send);
        EXPECT_FALSE(window.Wait(0ms).has_value()) << "the window ended";
    }
    {
        auto probe = Run({"probe", "--timeout=6"});
        const auto deadline = Clock::now() + 5s;
        while (zeltest::UpdaterLockHolder() != probe->Pid() && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(zeltest::UpdaterLockHolder(), probe->Pid());
        // A second copy of the window ends at once and silently, in whatever environment.
        zeltest::Subprocess window({std::getenv("ZEL_APP")},
                                   {"XDG_RUNTIME_DIR=" + m_state.path().toStdString()});
        const auto status = window.Wait(5s);
        ASSERT_TRUE(status.has_value()) << "the window did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        while (window.ReadLine(100ms)) {
        }
        EXPECT_TRUE(window.Lines().empty()) << window.Lines().front();
        EXPECT_TRUE(probe->Running());
        EXPECT_EQ(Finish(*probe, kPass), kNotFound) << Trace(*probe);
    }
}

// Where the system refuses the lock (here: no Unix-domain socket for this program),
// zel-update runs without it and says why in one line, wholly in the run's language.
TEST_F(UpdateRun, WhereTheSystemRefusesTheLockTheRunGoesOnAndSaysWhy) {
    const struct {
        std::string language;
        std::string said;
    } cases[] = {
        {"LANGUAGE=en",
         "zel-update: running without the single-instance lock, so another copy could run "
         "beside this one: cannot make a socket for it (the system does not allow it)"},
        {kJapanese, "zel-update: 多重起動を防ぐロックを取れないまま実行します。別のアップデーター"
                    "が同時に動く可能性があります: ロック用のソケットを作れません（システムに"
                    "許可されていません）"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<zeltest::Subprocess> probe;
        ASSERT_TRUE(zeltest::RunWhereCallFails({SYS_socket, EACCES, AF_UNIX}, [&] {
            probe = Run({"probe", "--timeout=1"}, {.env = {c.language}});
        }));
        ASSERT_EQ(Finish(*probe, kPass), kNotFound) << Trace(*probe);
        const auto lines = Lines(probe->Err());
        EXPECT_EQ(std::ranges::count(lines, c.said), 1) << Trace(*probe);
    }
}

// ---- the progress line ------------------------------------------------------------------

// On a terminal the question is asked, and one status line is redrawn in place after each
// block: bar, blocks, KiB and rate, ending full. A locale without UTF-8 gets ASCII, and
// English, whatever the language.
TEST_F(UpdateRun, OnATerminalOneProgressLineIsRedrawnInPlace) {
    const struct {
        const char* why;
        const char* locale;
        const char* question;
        const char* arrow;
        const char* full;
        const char* blocks;
        const char* done;
    } cases[] = {
        {"UTF-8", "LC_ALL=C.UTF-8", "アップデートしますか？ [y/N] ", " → ",
         "████████████████████████", "ブロック", "アップデートを完了しました。"},
        {"ASCII", "LC_ALL=C", "Update? [y/N] ", " -> ", "########################", "blocks",
         "The update is complete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send"}, {.env = {c.locale, kJapanese}, .terminal = true});
        ASSERT_TRUE(send->WaitForOut(c.question, kPass)) << Trace(*send);
        EXPECT_NE(send->Out().find(std::string("10.77.0.2: Ver.1.20") + c.arrow + "Ver.1.30"),
                  std::string::npos);
        send->Type("y\n");
        ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
        EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());

        // Each redraw clears the line and draws it again; the counts go 0 to 32 in order.
        const std::string& out = send->Out();
        const QRegularExpression redraw(
            QStringLiteral(R"(\r\x1b\[K\[[^\]]*\] +(\d+)/32 %1 +(\d+)/640 KiB)")
                .arg(QString::fromUtf8(c.blocks)));
        std::vector<int> blocks;
        for (const auto& match : redraw.globalMatch(QString::fromStdString(out))) {
            blocks.push_back(match.captured(1).toInt());
            EXPECT_EQ(match.captured(2).toInt(), 20 * blocks.back());
        }
        std::vector<int> expected(33);
        for (int i = 0; i <= 32; ++i) {
            expected[static_cast<std::size_t>(i)] = i;
        }
        EXPECT_EQ(blocks, expected) << Trace(*send);
        // The line ends full, with a rate, and the outcome follows on a line of its own.
        const std::string last =
            std::string("[") + c.full + "] 32/32 " + c.blocks + "  640/640 KiB  ";
        const auto at = out.rfind(last);
        ASSERT_NE(at, std::string::npos) << Trace(*send);
        const std::string tail = out.substr(at + last.size());
        const QRegularExpression rate(R"(^[0-9.,]+ (KiB|MiB)/s\r\n)");
        EXPECT_TRUE(rate.match(QString::fromStdString(tail)).hasMatch()) << tail;
        EXPECT_NE(tail.find(std::string(c.done) + "\r\n"), std::string::npos) << tail;
        EXPECT_EQ(Count(out, "/32 ブロック受け付け済み"), 0U) << "plain lines on a terminal";
        EXPECT_EQ(Count(out, "blocks accepted"), 0U) << "plain lines on a terminal";
        if (std::string(c.why) == "ASCII") {
            EXPECT_TRUE(std::ranges::all_of(out, [](char ch) { return (ch & 0x80) == 0; }))
                << "not ASCII: " << out;
        }
    }
}

// The outcome is in English where the user's language is English, and plain ASCII where
// the locale cannot show more.
TEST_F(UpdateRun, TheOutcomeFollowsTheLanguageAndTheLocale) {
    const struct {
        const char* why;
        std::vector<std::string> env;
        const char* arrow;
        const char* failed;
        bool ascii;
    } cases[] = {
        {"no UTF-8", {"LC_ALL=C", kJapanese}, " -> ", "The update failed.\nStatus = 500\n", true},
        {"English, UTF-8",
         {"LC_ALL=C.UTF-8", "LANGUAGE=en"},
         " → ",
         "The update failed.\nStatus = 500\n",
         false},
        {"Japanese, UTF-8",
         {"LC_ALL=C.UTF-8", "LANGUAGE=ja"},
         " → ",
         "アップデートできませんでした。\nStatus = 500\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedUnit unit({"--unit-version=0x0120", "--http-script=5:status=500"}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send", "--yes"}, {.env = c.env});
        ASSERT_EQ(Finish(*send, kUpdate), kFailed) << Trace(*send);
        EXPECT_NE(send->Out().find(std::string("10.77.0.2: Ver.1.20") + c.arrow + "Ver.1.30"),
                  std::string::npos)
            << Trace(*send);
        EXPECT_NE(send->Err().find(c.failed), std::string::npos) << Trace(*send);
        const std::string all = send->Out() + send->Err();
        if (c.ascii) {
            EXPECT_TRUE(std::ranges::all_of(all, [](char ch) { return (ch & 0x80) == 0; })) << all;
        }
    }
}

// What a user reads, from the help to the outcome: Japanese on a UTF-8 terminal, as the
// window speaks, unless the first language is English; English in plain ASCII where the
// locale is not UTF-8, whatever the language.
TEST_F(UpdateRun, EveryTextFollowsTheLanguageAndTheLocale) {
    const struct {
        const char* why;
        std::vector<std::string> env;
        const char* help;       // its first line
        const char* usageError; // all of standard error
        const char* question;
        const char* progress; // the full bar, up to the rate
        const char* done;
        bool ascii;
    } cases[] = {
        {"Japanese, no language named",
         {"LANG=C.UTF-8", "LANGUAGE="},
         "使い方: zel-update probe [--address IP]... [--timeout S] [--json]",
         "zel-update: --timeout には 0 より大きい秒数を指定してください。'0' は使えません。\n"
         "使い方は zel-update --help で表示できます。\n",
         "アップデートしますか？ [y/N] ",
         "[████████████████████████] 32/32 ブロック  640/640 KiB  ",
         "アップデートを完了しました。",
         false},
        {"English",
         {"LANG=C.UTF-8", "LANGUAGE=en"},
         "Usage: zel-update probe [--address IP]... [--timeout S] [--json]",
         "zel-update: --timeout wants seconds, more than 0, not '0'\nTry 'zel-update --help'.\n",
         "Update? [y/N] ",
         "[████████████████████████] 32/32 blocks  640/640 KiB  ",
         "The update is complete.",
         false},
        {"C, Japanese asked for",
         {"LANG=C", "LANGUAGE=ja"},
         "Usage: zel-update probe [--address IP]... [--timeout S] [--json]",
         "zel-update: --timeout wants seconds, more than 0, not '0'\nTry 'zel-update --help'.\n",
         "Update? [y/N] ",
         "[########################] 32/32 blocks  640/640 KiB  ",
         "The update is complete.",
         true},
        {"POSIX",
         {"LC_ALL=POSIX", "LANGUAGE="},
         "Usage: zel-update probe [--address IP]... [--timeout S] [--json]",
         "zel-update: --timeout wants seconds, more than 0, not '0'\nTry 'zel-update --help'.\n",
         "Update? [y/N] ",
         "[########################] 32/32 blocks  640/640 KiB  ",
         "The update is complete.",
         true},
    };
    const auto isAscii = [](const std::string& text) {
        return std::ranges::all_of(text, [](char ch) { return (ch & 0x80) == 0; });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto help = Run({"--help"}, {.env = c.env});
        ASSERT_EQ(Finish(*help, 5s), kDone) << Trace(*help);
        ASSERT_FALSE(Lines(help->Out()).empty());
        EXPECT_EQ(Lines(help->Out()).front(), c.help);
        if (c.ascii) {
            EXPECT_TRUE(isAscii(help->Out())) << help->Out();
        }

        auto usage = Run({"probe", "--timeout=0"}, {.env = c.env});
        ASSERT_EQ(Finish(*usage, 5s), kUsage) << Trace(*usage);
        EXPECT_EQ(usage->Err(), c.usageError);

        SimulatedUnit unit({"--unit-version=0x0120"}, UnitHost::A);
        ASSERT_TRUE(unit.Ready());
        auto send = Run({"send"}, {.env = c.env, .terminal = true});
        ASSERT_TRUE(send->WaitForOut(c.question, kPass)) << Trace(*send);
        send->Type("y\n");
        ASSERT_EQ(Finish(*send, kUpdate), kDone) << Trace(*send);
        EXPECT_EQ(ReceivedPayload(unit), zeltest::EmbeddedPayloadSha256());
        const std::string& out = send->Out();
        EXPECT_NE(out.find(c.progress), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(c.done) + "\r\n"), std::string::npos) << out;
        if (c.ascii) {
            EXPECT_TRUE(isAscii(out)) << out;
        }
    }
}

} // namespace
