// Writes the SHA-256 of a file from byte OFFSET on, as 32 raw bytes, for the assembler to
// place next to the image. CMake hashes whole files only.
//
// usage: zel-payload-digest IMAGE OFFSET OUT
#include <cstdio>

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace {

int Fail(const char* what, const QString& name, const QString& why) {
    std::fprintf(stderr, "zel-payload-digest: %s %s: %s\n", what, qPrintable(name),
                 qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: zel-payload-digest IMAGE OFFSET OUT\n", stderr);
        return 2;
    }
    const QString imageName = QString::fromLocal8Bit(argv[1]);
    const QString outName = QString::fromLocal8Bit(argv[3]);
    bool ok = false;
    const qint64 offset = QString::fromLocal8Bit(argv[2]).toLongLong(&ok);
    if (!ok || offset < 0) {
        std::fprintf(stderr, "zel-payload-digest: not an offset: %s\n", argv[2]);
        return 2;
    }
    QFile image(imageName);
    if (!image.open(QIODevice::ReadOnly)) {
        return Fail("cannot read", imageName, image.errorString());
    }
    // An image no longer than its header has no payload to hash.
    if (image.size() <= offset || !image.seek(offset)) {
        return Fail("no payload after the header in", imageName,
                    QStringLiteral("%1 bytes").arg(image.size()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&image)) {
        return Fail("cannot read", imageName, image.errorString());
    }
    // Written whole or not at all: a half-written digest would pass for a damaged image.
    QSaveFile out(outName);
    if (!out.open(QIODevice::WriteOnly)) {
        return Fail("cannot write", outName, out.errorString());
    }
    const QByteArray digest = hash.result();
    if (out.write(digest) != digest.size() || !out.commit()) {
        return Fail("cannot write", outName, out.errorString());
    }
    return 0;
}
