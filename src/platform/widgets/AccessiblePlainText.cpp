/*
 * Implements Qt's Text interface over the string that a derived class returns from Shown. The
 * text, its length and the character positions are worked out from a new call of Shown each time;
 * nothing is cached, so an offset means something only while the widget's text stays the same.
 * Calls that would select, move the cursor or scroll do nothing.
 */
#include "platform/widgets/AccessiblePlainText.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

namespace platform {

AccessiblePlainText::AccessiblePlainText(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

void* AccessiblePlainText::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        // The cast must name the interface: it is the second base, at another address than the
        // widget base, and a void pointer cannot be adjusted later.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccessiblePlainText::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    return state;
}

QString AccessiblePlainText::text(int startOffset, int endOffset) const {
    const QString shown = Shown();
    const auto size = static_cast<int>(shown.size());
    // The start is clamped first because it is the lower bound for the end. With five characters,
    // (3, -1) gives the last two and (4, 2) gives an empty text.
    startOffset = std::clamp(startOffset, 0, size);
    // -1 for the end, as the bridge asks for the whole text.
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return shown.mid(startOffset, endOffset - startOffset);
}

int AccessiblePlainText::characterCount() const {
    return static_cast<int>(Shown().size());
}

void AccessiblePlainText::selection(int /*selectionIndex*/, int* startOffset,
                                    int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int AccessiblePlainText::selectionCount() const {
    return 0;
}

void AccessiblePlainText::addSelection(int /*startOffset*/, int /*endOffset*/) {}

void AccessiblePlainText::removeSelection(int /*selectionIndex*/) {}

void AccessiblePlainText::setSelection(int /*selectionIndex*/, int /*startOffset*/,
                                       int /*endOffset*/) {}

int AccessiblePlainText::cursorPosition() const {
    return 0;
}

void AccessiblePlainText::setCursorPosition(int /*position*/) {}

QRect AccessiblePlainText::characterRect(int offset) const {
    const QString shown = Shown();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    const QFontMetrics metrics(widget()->font());
    // Searched in the text before it: a negative start would search from the end.
    const QString before = shown.left(offset);
    const auto line = static_cast<int>(before.count(u'\n'));
    const QRect area = widget()->contentsRect();
    const QPoint topLeft(area.left() +
                             metrics.horizontalAdvance(before.mid(before.lastIndexOf(u'\n') + 1)),
                         area.top() + line * metrics.lineSpacing());
    return {widget()->mapToGlobal(topLeft),
            QSize(metrics.horizontalAdvance(shown.at(offset)), metrics.height())};
}

int AccessiblePlainText::offsetAtPoint(const QPoint& point) const {
    // Tries the characters in order and takes the first hit; `point` is in screen coordinates, as
    // characterRect returns them. Each step measures the text anew, so a long text makes this
    // slow.
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point)) {
            return offset;
        }
    }
    return -1;
}

void AccessiblePlainText::scrollToSubstring(int /*startIndex*/, int /*endIndex*/) {}

QString AccessiblePlainText::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    // One run without attributes of its own.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace platform
