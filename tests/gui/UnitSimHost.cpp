/*
 * Launches the simulator named by ZEL_UNIT_SIM as a child process on host A, gives it ten seconds
 * to print a line containing "ready", and supplies that host's address as a number.
 */
#include "UnitSimHost.h"

#include "support/PrivateNetwork.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

namespace zeltest {

std::unique_ptr<Subprocess> StartUnitOnHostA(const std::vector<std::string>& options) {
    const char* sim = std::getenv("ZEL_UNIT_SIM");
    if (sim == nullptr) {
        ADD_FAILURE() << "ZEL_UNIT_SIM is not set";
        return nullptr;
    }
    std::vector<std::string> argv = OnHost(UnitHost::A);
    argv.emplace_back(sim);
    argv.insert(argv.end(), options.begin(), options.end());
    auto unit = std::make_unique<Subprocess>(argv);
    const auto ready = unit->WaitForLine(
        [](const std::string& line) { return line.find("ready") != std::string::npos; },
        std::chrono::seconds(10));
    // Not fatal: the process is returned even so, and null means the variable was unset.
    EXPECT_TRUE(ready.has_value()) << "the simulated unit did not come up";
    return unit;
}

unsigned HostAAddress() {
    in_addr a{};
    ::inet_pton(AF_INET, HostAddress(UnitHost::A).c_str(), &a);
    // inet_pton stores network byte order, hence the conversion.
    return ntohl(a.s_addr);
}

} // namespace zeltest
