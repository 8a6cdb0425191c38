/*
 * Ends the test program unless it runs in a network namespace that the environment names, and
 * supplies the addresses and command prefix for the simulated hosts. Each check first compares the
 * namespace's identity with the environment, then looks through its interfaces. A failure ends in
 * Refuse, which exits at once, so a check that returns has passed.
 */
#include "support/PrivateNetwork.h"

#include <cstdio>
#include <cstdlib>
#include <net/if.h>
#include <string_view>
#include <sys/stat.h>

namespace zeltest {
namespace {

[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr,
                 "REFUSED: tests run only inside scripts/netns-run (%s).\n"
                 "Run them with scripts/test, or scripts/netns-run ctest ...\n",
                 why.c_str());
    std::exit(3);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The inode number behind this /proc entry identifies the namespace: two processes see the same
// number only when they share one.
std::string NamespaceId() {
    struct stat st {};
    if (::stat("/proc/self/ns/net", &st) != 0) {
        Refuse("cannot identify the network namespace");
    }
    return std::to_string(st.st_ino);
}

// Refuses unless every interface is loopback or, with `runnersToo`, one the runner made.
void RequireOnlyInterfaces(bool runnersToo) {
    struct if_nameindex* names = ::if_nameindex();
    if (names == nullptr) {
        Refuse("cannot list the interfaces");
    }
    std::string foreign;
    // The array ends with an entry whose index is 0. With runnersToo, "lo" and "zt0" pass and
    // "eth0" is refused; without it, "zt0" is refused too.
    for (struct if_nameindex* i = names; i->if_index != 0; ++i) {
        const std::string_view name = i->if_name;
        if (name != "lo" && !(runnersToo && name.starts_with("zt"))) {
            // Copied, since the names are freed before the message is built.
            foreign = std::string(name);
        }
    }
    ::if_freenameindex(names);
    if (!foreign.empty()) {
        Refuse("interface " + foreign + " was not made by the runner");
    }
}

} // namespace

void RequirePrivateNetwork() {
    if (Env("ZEL_TEST_NETNS") != NamespaceId()) {
        Refuse("this is not the namespace the runner made");
    }
    RequireOnlyInterfaces(true);
}

void RequireRunnersNamespace() {
    const std::string id = NamespaceId();
    if (Env("ZEL_TEST_NETNS") == id) {
        RequireOnlyInterfaces(true);
    } else if (Env("ZEL_TEST_LOOPBACK_NETNS") == id) {
        // The loopback namespace must hold "lo" alone, so here even a "zt" interface is refused.
        RequireOnlyInterfaces(false);
    } else {
        Refuse("this is not a namespace the runner made");
    }
}

std::string HostAddress(UnitHost host) {
    return Env(host == UnitHost::A ? "ZEL_UNIT_HOST_A_ADDR" : "ZEL_UNIT_HOST_B_ADDR");
}

std::string LanAddress() {
    return Env("ZEL_LAN_ADDR");
}

std::vector<std::string> OnHost(UnitHost host) {
    const std::string pid = Env(host == UnitHost::A ? "ZEL_UNIT_HOST_A" : "ZEL_UNIT_HOST_B");
    return {"nsenter", "-t", pid, "-n", "--"};
}

} // namespace zeltest
