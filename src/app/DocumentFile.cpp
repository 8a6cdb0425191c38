#include "app/DocumentFile.h"

#include "platform/Texts.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>

namespace {
using platform::Text;
using platform::Tr;

QString Failure(const QString& path, const QString& reason) {
    return Tr(Text::CannotOpenFile).arg(path) + u'\n' + reason;
}

QString ErrnoReason(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return Tr(Text::FileNotFound);
    }
    if (error == EACCES || error == EPERM) {
        return Tr(Text::NoPermission);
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
        return Failure(path, Tr(Text::NotRegularFile));
    }
    // O_NONBLOCK as well, in case the name was swapped for something else since stat.
    const platform::UniqueFd file(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) {
        return Failure(path, ErrnoReason(errno));
    }
    struct stat opened {};
    const bool regular = ::fstat(file.Get(), &opened) == 0 && S_ISREG(opened.st_mode);
    return regular ? QString() : Failure(path, Tr(Text::NotRegularFile));
}
