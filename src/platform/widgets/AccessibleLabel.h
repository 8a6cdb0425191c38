#pragma once

#include "platform/widgets/AccessiblePlainText.h"

class QLabel;

namespace platform {

// A label as a screen reader reads it: its text as its name, on one line, and through the
// Text interface with its lines, so that a long text (a note with commands in it) can be
// read line by line and word by word, and the change of a text can be told as a change
// of text.
class AccessibleLabel : public AccessiblePlainText {
public:
    explicit AccessibleLabel(QLabel* label);

    // Sets `text` on `label` and tells a screen reader what changed: besides the new name
    // the toolkit tells, the text removed and the text inserted.
    static void SetText(QLabel& label, const QString& text);
    // A text as a name says it, in one breath: each run of line breaks and other control
    // characters is one space.
    static QString Spoken(const QString& text);

    QString Shown() const override;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text type) const override;
    using AccessiblePlainText::text;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;

private:
    QLabel* label() const;
};

} // namespace platform
