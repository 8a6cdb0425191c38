#include "app/VersionInfo.h"

#include <QGuiApplication>

namespace VersionInfo {

void Apply() {
    QCoreApplication::setApplicationName(QStringLiteral("ZEL"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.30"));
    QCoreApplication::setOrganizationName(QStringLiteral("ZEL Home Systems"));
    // No display name: the platform would append it to every caption, and the captions
    // are fixed texts.
    QGuiApplication::setDesktopFileName(QStringLiteral("zel-updater"));
}

} // namespace VersionInfo
