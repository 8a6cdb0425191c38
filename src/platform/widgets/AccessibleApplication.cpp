/*
 * Answers a request for the application's name with the desktop file name when one is set; Qt
 * answers everything else.
 */
#include "platform/widgets/AccessibleApplication.h"

#include <QGuiApplication>

namespace platform {

QString AccessibleApplication::text(QAccessible::Text type) const {
    if (type == QAccessible::Name && !QGuiApplication::desktopFileName().isEmpty()) {
        return QGuiApplication::desktopFileName();
    }
    return QAccessibleApplication::text(type);
}

} // namespace platform
