#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Who holds a local UDP port, as far as /proc tells this user: the socket's owner from
// /proc/net/udp (and udp6), and the process from the descriptors under /proc/<pid>/fd,
// which only the processes this user may look into show.
struct PortHolder {
    std::optional<uid_t> uid; // the socket's owner
    pid_t pid = 0;            // 0 when no readable process holds it
    std::string program;      // the process's program name, when pid is known
};

// A socket of /proc/net/udp or udp6: its inode and its owner.
struct PortSocket {
    unsigned long inode = 0;
    uid_t uid = 0;

    friend bool operator==(const PortSocket&, const PortSocket&) = default;
};
// The sockets bound to `port` in the text of one such table: after a heading line, one
// line per socket, "sl local_address rem_address st ... uid timeout inode ...", the local
// address "HEXADDR:HEXPORT".
std::vector<PortSocket> ParseSocketTable(std::string_view text, std::uint16_t port);

// Nothing when no socket of this network namespace is bound to `port`.
std::optional<PortHolder> FindUdpPortHolder(std::uint16_t port,
                                            const std::filesystem::path& proc = "/proc");

// The user's name for `uid`, or "uid N" when the system has none.
std::string UserName(uid_t uid);
