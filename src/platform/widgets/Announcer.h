#pragma once

#include <QWidget>

namespace platform {

// Says a text to a screen reader once, where the focus stays: the window's stand-in for
// the toolkit's announcements, which Qt 6.4 does not have. It is a notification of the
// window, of no size and drawing nothing, that shows anew for each text; a screen reader
// speaks a notification as it shows (Orca says "notification" and its name).
class Announcer : public QWidget {
public:
    explicit Announcer(QWidget* window);

    // Nothing for an empty text.
    void Announce(const QString& text);
};

} // namespace platform
