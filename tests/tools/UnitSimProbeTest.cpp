// The search tests judge the finder's probe spacing by the times the simulated unit notes:
// those must be when a datagram came, not when the unit got round to reading it.
#include "support/SimulatedUnit.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace zeltest;
using namespace std::chrono_literals;

void SendTo(const std::string& text, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(SimulatedUnit::Address());
    ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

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
    constexpr std::uint16_t kPort = 12103;
    SendTo("first", kPort);
    ASSERT_TRUE(unit.WaitForEvents("received", 1, 5s));
    unit.Process().Signal(SIGSTOP);
    ASSERT_TRUE(WaitStopped(unit.Process().Pid()));
    SendTo("second", kPort);
    std::this_thread::sleep_for(150ms);
    SendTo("third", kPort);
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
