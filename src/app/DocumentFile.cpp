#include "app/DocumentFile.h"

#include "platform/StringTable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {
constexpr unsigned kCannotOpen = 300;
constexpr unsigned kNotFound = 301;
constexpr unsigned kNoPermission = 302;
constexpr unsigned kNotRegular = 303;

QString Failure(const QString& path, const QString& reason) {
    return platform::LoadString(kCannotOpen).arg(path) + u'\n' + reason;
}

QString ErrnoReason(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return platform::LoadString(kNotFound);
    }
    if (error == EACCES || error == EPERM) {
        return platform::LoadString(kNoPermission);
    }
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QString OpenAndCloseUnread(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        return Failure(path, ErrnoReason(errno));
    }
    // A FIFO, device or directory could block or act on open; only plain files are
    // documents.
    if (!S_ISREG(st.st_mode)) {
        return Failure(path, platform::LoadString(kNotRegular));
    }
    // O_NONBLOCK as well, in case the name was swapped for something else since stat.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return Failure(path, ErrnoReason(errno));
    }
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    return regular ? QString() : Failure(path, platform::LoadString(kNotRegular));
}
