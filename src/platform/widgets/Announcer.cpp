#include "platform/widgets/Announcer.h"

#include "platform/widgets/AccessibleLabel.h"

namespace platform {

Announcer::Announcer(QWidget* window) : QWidget(window) {
    // No part of the window's form: no name, no place in its layout, no size.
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
