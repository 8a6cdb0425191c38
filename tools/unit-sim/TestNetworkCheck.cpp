#include "TestNetworkCheck.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace {

std::optional<ino_t> NetworkOf(const std::string& process) {
    struct stat st {};
    if (::stat(("/proc/" + process + "/ns/net").c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st.st_ino;
}

std::optional<ino_t> Mark(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long mark = std::strtoull(value, &end, 10);
    if (*end != '\0') {
        return std::nullopt;
    }
    return static_cast<ino_t>(mark);
}

// The runner makes only `lo` and `zt*` interfaces; a namespace with any other (eth0 of the
// machine) is a real network, whatever the environment says.
bool RunnerHasOnlyTestInterfaces() {
    std::ifstream devices("/proc/1/net/dev");
    std::string line;
    for (int header = 0; header < 2 && std::getline(devices, line); ++header) {
    }
    bool any = false;
    while (std::getline(devices, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t start = line.find_first_not_of(' ');
        if (colon == std::string::npos || start >= colon) {
            return false;
        }
        const std::string name = line.substr(start, colon - start);
        if (name != "lo" && name.rfind("zt", 0) != 0) {
            return false;
        }
        any = true;
    }
    return any;
}

} // namespace

std::string WhyNotInTestNetwork() {
    const std::optional<ino_t> own = NetworkOf("self");
    // Pid 1 is the runner itself when this runs in its process namespace; a mark inherited
    // from a namespace that is gone names nothing there.
    const std::optional<ino_t> runner = NetworkOf("1");
    if (!own || !runner) {
        return "cannot tell which network namespace this is";
    }
    if (!RunnerHasOnlyTestInterfaces()) {
        return "this network namespace has interfaces that scripts/netns-run did not make";
    }
    const std::optional<ino_t> lan = Mark("ZEL_TEST_NETNS");
    const std::optional<ino_t> loopback = Mark("ZEL_TEST_LOOPBACK_NETNS");
    if ((own == lan || own == loopback) && own == runner) {
        return {};
    }
    if (lan && runner == lan) {
        for (const char* host : {"ZEL_UNIT_HOST_A", "ZEL_UNIT_HOST_B"}) {
            const char* pid = std::getenv(host);
            if (pid != nullptr && *pid != '\0' && NetworkOf(pid) == own) {
                return {};
            }
        }
    }
    return "this is not a network namespace that scripts/netns-run made";
}
