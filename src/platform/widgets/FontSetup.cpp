#include "platform/widgets/FontSetup.h"

#include <QFont>
#include <QStringList>

namespace platform {

void InstallFontSubstitutes() {
    // Proportional Japanese gothic faces first, as the forms' fonts are proportional.
    const QStringList gothic{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                             QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic"),
                             QStringLiteral("TakaoPGothic")};
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg"), gothic);
}

} // namespace platform
