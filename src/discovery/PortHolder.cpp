/*
 * Finds the holder of a UDP port by joining two parts of /proc: the socket tables give the inode
 * and owner of each socket on the port, and the links in a process's fd directory tell which
 * inodes it has open. The tables come first, since their inodes form the link texts to search for.
 * The owner can be known while the process is not, so the two are filled in separately. Every path
 * starts from the given `proc` directory.
 */
#include "discovery/PortHolder.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// True only when the whole text is a number that fits: "", "12a" and a value too large all fail.
// After "12a" `value` already holds 12, so it may be used only on success.
template <typename Number> bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// The sockets bound to `port` in one table of /proc/net.
void ReadSocketTable(const fs::path& table, std::uint16_t port, std::vector<PortSocket>& found) {
    // A missing table reads as empty text and adds no sockets, so a system without udp6 needs no
    // special case.
    std::ifstream in(table);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<PortSocket> sockets = ParseSocketTable(text, port);
    found.insert(found.end(), sockets.begin(), sockets.end());
}

// Calls `visit` with each entry of `dir` until it returns true; a directory that cannot
// be read, or that goes away meanwhile (a process ends), just ends the walk.
template <typename Visit> bool AnyEntry(const fs::path& dir, Visit visit) {
    // The error_code overloads report a failure instead of throwing, and the loop tests the code
    // before each entry.
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (visit(it->path())) {
            return true;
        }
    }
    return false;
}

// The first process, in /proc's order, with a descriptor open on one of `targets`
// ("socket:[INODE]"). Another user's descriptors cannot be listed: that process is
// passed over.
std::optional<pid_t> ProcessHolding(const fs::path& proc, const std::set<std::string>& targets) {
    // Can mean "none" because the walk refuses process ids of 0 and below.
    pid_t holder = 0;
    AnyEntry(proc, [&](const fs::path& process) {
        pid_t pid = 0;
        // /proc also has entries such as "net" and "self"; only names that are entirely a number
        // are processes.
        if (!ParseNumber(std::string_view(process.filename().native()), pid) || pid <= 0) {
            return false;
        }
        const bool holds = AnyEntry(process / "fd", [&](const fs::path& fd) {
            std::error_code error;
            // The link's text is compared as a whole, for example "socket:[48213]". A descriptor
            // closed in the meantime sets the error and counts as no match.
            const fs::path target = fs::read_symlink(fd, error);
            return !error && targets.contains(target.native());
        });
        if (holds) {
            holder = pid;
        }
        return holds;
    });
    return holder > 0 ? std::optional(holder) : std::nullopt;
}

// The program's name: the last part of argv[0], else the kernel's short name.
std::string ProgramName(const fs::path& process) {
    // The arguments are separated by null characters, so reading up to the first one gives argv[0]
    // alone: "/usr/sbin/named" becomes "named".
    std::ifstream cmdline(process / "cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    if (!argv0.empty()) {
        const auto slash = argv0.rfind('/');
        return slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    }
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

std::vector<PortSocket> ParseSocketTable(std::string_view text, std::uint16_t port) {
    std::vector<PortSocket> found;
    std::istringstream in{std::string(text)};
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string word; fields >> word;) {
            f.push_back(word);
        }
        // The highest field read below is f[9], the inode, so ten words are needed.
        if (f.size() < 10) {
            continue;
        }
        const std::string_view local = f[1];
        const auto colon = local.rfind(':');
        unsigned localPort = 0;
        PortSocket socket;
        unsigned long uid = 0;
        // The port is hexadecimal: "0100007F:0035" gives 0x35, port 53. Owner and inode are
        // decimal. A socket with inode 0 is dropped, as the inode is what ties it to a descriptor.
        if (colon == std::string_view::npos ||
            !ParseNumber(local.substr(colon + 1), localPort, 16) || localPort != port ||
            !ParseNumber(std::string_view(f[7]), uid) ||
            !ParseNumber(std::string_view(f[9]), socket.inode) || socket.inode == 0) {
            continue;
        }
        socket.uid = static_cast<uid_t>(uid);
        found.push_back(socket);
    }
    return found;
}

std::optional<PortHolder> FindUdpPortHolder(std::uint16_t port, const fs::path& proc) {
    std::vector<PortSocket> sockets;
    ReadSocketTable(proc / "net" / "udp", port, sockets);
    ReadSocketTable(proc / "net" / "udp6", port, sockets);
    if (sockets.empty()) {
        return std::nullopt;
    }
    std::set<std::string> targets;
    for (const PortSocket& s : sockets) {
        targets.insert("socket:[" + std::to_string(s.inode) + "]");
    }
    PortHolder holder;
    // Several sockets can share the port; the owner is that of the first one listed, udp before
    // udp6.
    holder.uid = sockets.front().uid;
    // When no process is found, the holder is still returned with its owner, process id 0 and no
    // name.
    if (const auto pid = ProcessHolding(proc, targets)) {
        holder.pid = *pid;
        holder.program = ProgramName(proc / std::to_string(*pid));
    }
    return holder;
}

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    // The strings of the entry lie in this buffer, so it has to live until the name is copied into
    // the result.
    std::vector<char> buffer(4096);
    // An unknown user is no error for getpwuid_r: it returns 0 with a null result, hence both
    // tests.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return found->pw_name;
    }
    return "uid " + std::to_string(uid);
}
