/*
 * Serves a QLineEdit's displayed text through the base class's Text interface and also as its
 * Value. The cursor position comes from the field itself, in place of the base's constant 0.
 */
#include "platform/widgets/AccessibleReadOnlyField.h"

#include <QLineEdit>

namespace platform {

AccessibleReadOnlyField::AccessibleReadOnlyField(QLineEdit* field)
    : AccessiblePlainText(field, QAccessible::EditableText) {}

QLineEdit* AccessibleReadOnlyField::field() const {
    return static_cast<QLineEdit*>(widget());
}

QString AccessibleReadOnlyField::Shown() const {
    // Follows the echo mode: a password field gives its mask characters, not the text typed.
    return field()->displayText();
}

QAccessible::State AccessibleReadOnlyField::state() const {
    QAccessible::State state = AccessiblePlainText::state();
    // Its text can still be selected with the mouse and copied.
    state.selectableText = true;
    return state;
}

QString AccessibleReadOnlyField::text(QAccessible::Text type) const {
    if (type == QAccessible::Value) {
        return Shown();
    }
    return AccessiblePlainText::text(type);
}

int AccessibleReadOnlyField::cursorPosition() const {
    return field()->cursorPosition();
}

} // namespace platform
