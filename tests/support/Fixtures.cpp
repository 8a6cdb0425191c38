/*
 * Points XDG_RUNTIME_DIR at a temporary directory, for one test or a whole run, and offers small
 * helpers for user, payload digest, text and files. The variable is the whole process's, so what
 * reads it must start after the change and finish before the owning object removes its directory.
 */
#include "support/Fixtures.h"

#include "image/UpdateImage.h"

#include <cstdlib>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>

namespace zeltest {

void WithPrivateRuntimeDir::SetUp() {
    ASSERT_TRUE(m_runtime.isValid());
    m_previous = qgetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()).constData(), 1);
}

void WithPrivateRuntimeDir::TearDown() {
    qputenv("XDG_RUNTIME_DIR", m_previous);
}

RuntimeDirForTheRun::RuntimeDirForTheRun() {
    // Unset counts as empty here; a directory the session provides stays in use.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && m_dir.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
}

std::string ThisUserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : "";
}

std::string EmbeddedPayloadSha256() {
    const auto payload = UpdateImage::Embedded().subspan(UpdateImage::kHeaderSize);
    return QCryptographicHash::hash(
               QByteArrayView(payload.data(), static_cast<qsizetype>(payload.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // An existing file is truncated first, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace zeltest
