#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

// Who holds a local UDP port, as far as /proc tells this user: the socket's owner from
// /proc/net/udp (and udp6), and the process from the descriptors under /proc/<pid>/fd,
// which only the processes this user may look into show.
struct PortHolder {
    std::optional<uid_t> uid; // the socket's owner
    pid_t pid = 0;            // 0 when no readable process holds it
    std::string program;      // the process's program name, when pid is known
};

// Nothing when no socket of this network namespace is bound to `port`.
std::optional<PortHolder> FindUdpPortHolder(std::uint16_t port,
                                            const std::filesystem::path& proc = "/proc");

// "zel-unit-sim (pid 1234)", "a program of user alice", or "another program".
std::string DescribePortHolder(const PortHolder& holder);

// The user's name for `uid`, or "uid N" when the system has none.
std::string UserName(uid_t uid);
