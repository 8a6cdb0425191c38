#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QString>

namespace platform {

// A widget whose text a screen reader reads but nobody edits: the Text interface over the
// text it shows, read only. Each kind of widget says what it shows.
class AccessiblePlainText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    AccessiblePlainText(QWidget* widget, QAccessible::Role role);

    // The text as the widget shows it, plain.
    virtual QString Shown() const = 0;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // Both: the interface's texts (name, description) and a part of the text shown.
    using QAccessibleWidget::text;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    // Nothing to select or move through: the text is for reading.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    // Where a character is drawn, by the widget's font, line by line of the text's own
    // breaks (a wrapped line is counted as one).
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
};

} // namespace platform
