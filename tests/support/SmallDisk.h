#pragma once

#include <cstddef>
#include <string>

#include <QTemporaryDir>

namespace zeltest {

// A small file system of its own (tmpfs), to fill up: mounted on a new directory in the
// test's mount namespace, which the test runner gives each test (scripts/netns-run), and
// unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes = 1 << 20);
    ~SmallDisk();
    Q_DISABLE_COPY_MOVE(SmallDisk)

    // Empty when it is mounted; else why not.
    const std::string& Error() const { return m_error; }
    std::string Path() const { return m_dir.path().toStdString(); }

    // Fills the disk up so that the next write to `file` gets `room` bytes in and then fails
    // (ENOSPC): `file`, which must end with a line end, first gets one line of spaces (an
    // empty line to a reader) that leaves `room` bytes in its last page, written under its
    // flock; then a filler takes every free page. False, with Error(), when it fails.
    bool FillLeaving(const std::string& file, std::size_t room);
    // Removes the filler.
    void Free();

private:
    QTemporaryDir m_dir;
    std::string m_filler;
    std::string m_error;
    bool m_mounted = false;
};

} // namespace zeltest
