#pragma once

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace zeltest {

// A key as a person presses it: to the widget of `window` that has the focus (the window
// itself when none has), whether or not the window is the active one.
inline void Press(QWidget& window, Qt::Key key) {
    QWidget* target = window.focusWidget();
    QTest::keyClick(target != nullptr ? target : &window, key);
}

// Opens `window`'s menu by its letter (Alt+`menu`) and chooses the item by its own letter,
// as from the keyboard; false when no menu opened.
inline bool ChooseFromMenu(QWidget& window, Qt::Key menu, Qt::Key item) {
    QTest::keyClick(&window, menu, Qt::AltModifier);
    QMenu* open = nullptr;
    if (!QTest::qWaitFor([&] {
            open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return open != nullptr && open->isVisible();
        })) {
        return false;
    }
    QTest::keyClick(open, item);
    return true;
}

// `parent`'s child widget of class W named `name`; null when there is none.
template <typename W> W* Child(const QObject& parent, const char* name) {
    return parent.findChild<W*>(QString::fromLatin1(name));
}

} // namespace zeltest
