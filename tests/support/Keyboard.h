#pragma once

#include <QTest>
#include <QWidget>

namespace zeltest {

// A key as a person presses it: to the widget of `window` that has the focus (the window
// itself when none has), whether or not the window is the active one.
inline void Press(QWidget& window, Qt::Key key) {
    QWidget* target = window.focusWidget();
    QTest::keyClick(target != nullptr ? target : &window, key);
}

// `parent`'s child widget of class W named `name`; null when there is none.
template <typename W> W* Child(const QObject& parent, const char* name) {
    return parent.findChild<W*>(QString::fromLatin1(name));
}

} // namespace zeltest
