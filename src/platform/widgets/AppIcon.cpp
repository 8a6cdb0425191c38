/*
 * Looks for an icon's PNG in the program's resources at seven fixed sizes and adds those found,
 * skipping missing ones.
 */
#include "platform/widgets/AppIcon.h"

#include <QFile>

namespace platform {

QIcon LoadIcon(int id) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/zel/icons/%1-%2.png").arg(id).arg(size);
        if (QFile::exists(path)) {
            icon.addFile(path, QSize(size, size));
        }
    }
    return icon;
}

} // namespace platform
