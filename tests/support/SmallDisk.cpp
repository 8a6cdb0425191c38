/*
 * Mounts a tmpfs of a set size on a temporary directory and can fill it until no page is free, so
 * that a test meets ENOSPC at a chosen byte. The constructor either mounts or leaves the reason in
 * m_error; m_mounted then decides whether FillLeaving goes ahead and whether the destructor
 * unmounts.
 */
#include "support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zeltest {
namespace {

constexpr std::size_t kPage = 4096; // tmpfs counts in pages

std::string Why(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Writes all of `bytes`; false on a short or failed write.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
    if (!m_dir.isValid()) {
        m_error = "no directory to mount on";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_error = Why("mount tmpfs on " + Path());
        return;
    }
    m_mounted = true;
    m_filler = Path() + "/.filler";
}

SmallDisk::~SmallDisk() {
    // This runs before m_dir is destroyed, so the mount is off the directory when QTemporaryDir
    // removes it.
    if (m_mounted) {
        ::umount2(Path().c_str(), MNT_DETACH);
    }
}

bool SmallDisk::FillLeaving(const std::string& file, std::size_t room) {
    if (!m_mounted || room == 0 || room >= kPage) {
        m_error = "not mounted, or no room of a page to leave";
        return false;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        m_error = Why(file);
        return false;
    }
    struct stat st {};
    bool ok = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0;
    if (ok) {
        // `used` plus the pad must stop `room` bytes short of a page end. With used 100 and room
        // 10 the pad is 8081 % 4096 + 1 = 3986, ending at 4086. With used already 4086 it is a
        // whole 4096, as a pad of 0 would hold no line.
        const std::size_t used = static_cast<std::size_t>(st.st_size) % kPage;
        // Always a line, so that the lines after it count the same.
        const std::size_t pad = (2 * kPage - room - used - 1) % kPage + 1;
        std::string spaces(pad, ' ');
        spaces.back() = '\n';
        ok = WriteAll(fd, spaces);
    }
    if (!ok) {
        m_error = Why("padding " + file);
    }
    ::close(fd);
    if (!ok) {
        return false;
    }
    const int filler = ::open(m_filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (filler < 0) {
        m_error = Why(m_filler);
        return false;
    }
    const std::vector<char> block(std::size_t{64} * 1024, 'x');
    // Until a page cannot be had: short writes first, then ENOSPC.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (::write(filler, block.data(), size) > 0) {
        }
    }
    // errno comes from the failed one-byte write that ended the last round, and is read before
    // close can change it.
    const bool full = errno == ENOSPC;
    if (!full) {
        m_error = Why("filling " + Path());
    }
    ::close(filler);
    return full;
}

void SmallDisk::Free() {
    ::unlink(m_filler.c_str());
}

} // namespace zeltest
