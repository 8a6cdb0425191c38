// The search tests judge the finder's probe spacing by the times the simulated unit notes:
// those must be when a datagram came, not when the unit got round to reading it.
#include "discovery/DiscoveryDatagram.h"
#include "support/SimulatedUnit.h"
#include "support/UdpPeer.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;
using namespace std::chrono_literals;

// True once `pid` is stopped by a signal.
bool WaitStopped(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close != std::string::npos && line.compare(close, 4, ") T ") == 0) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The unit is held stopped while two datagrams come 150 ms apart, then read both at once.
TEST(UnitSimProbe, NotesWhenADatagramCameNotWhenItWasRead) {
    SimulatedUnit unit({"--reply=silent"});
    ASSERT_TRUE(unit.Ready());
    const UdpPeer sender(0, 0);
    ASSERT_TRUE(sender.IsOpen());
    const auto send = [&](std::string_view text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        ASSERT_TRUE(sender.SendTo({bytes, text.size()}, SimulatedUnit::Address(),
                                  DiscoveryDatagram::kUnitPort));
    };
    send("first");
    ASSERT_TRUE(unit.WaitForEvents("received", 1, 5s));
    unit.Process().Signal(SIGSTOP);
    ASSERT_TRUE(WaitStopped(unit.Process().Pid()));
    send("second");
    std::this_thread::sleep_for(150ms);
    send("third");
    std::this_thread::sleep_for(50ms);
    unit.Process().Signal(SIGCONT);
    ASSERT_TRUE(unit.WaitForEvents("received", 3, 5s));
    const auto received = unit.Events("received");
    ASSERT_EQ(received.size(), 3U);
    const long long second = std::stoll(received[1]["time-ms"]);
    const long long third = std::stoll(received[2]["time-ms"]);
    EXPECT_GE(third - second, 140) << "read together, noted as read";
    EXPECT_LE(third - second, 1000);
}

} // namespace
