#include "platform/Announcer.h"

#include "platform/AccessibleLabel.h"

namespace platform {

Announcer::Announcer(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::Announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // Its name is what is said; hidden and shown again, it tells that it shows.
    setAccessibleName(AccessibleLabel::Spoken(text));
    hide();
    show();
}

} // namespace platform
