#include "app/VersionInfo.h"

#include <QGuiApplication>

namespace VersionInfo {

void Apply() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyName));
    // No display name: the platform would append it to every caption, and the captions
    // are fixed texts.
    QGuiApplication::setDesktopFileName(QStringLiteral("zel-updater"));
}

} // namespace VersionInfo
