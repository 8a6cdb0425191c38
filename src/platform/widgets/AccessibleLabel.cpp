/*
 * Turns a QLabel's text into what a screen reader gets. Shown yields the plain text, without
 * markup or mnemonic marks, and the base class serves it through the Text interface with its line
 * breaks kept. The name takes the same text through Spoken, which makes one line of it. SetText
 * reads the shown text through that interface before and after a change and reports both.
 */
#include "platform/widgets/AccessibleLabel.h"

#include <QLabel>
#include <QTextDocumentFragment>

namespace platform {
namespace {

// What a label shows of `text` with a mnemonic: "&&" is one "&", a single "&" is not shown.
QString WithoutMnemonic(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the character after it unread, so the second of a pair stays. A
        // lone "&" at the very end is kept: "&Save && quit&" gives "Save & quit&".
        if (text.at(i) == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown.append(text.at(i));
    }
    return shown;
}

} // namespace

QString AccessibleLabel::Spoken(const QString& text) {
    QString spoken;
    spoken.reserve(text.size());
    bool gap = false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            gap = true;
            continue;
        }
        // The space waits for the next printable character, so control characters at either end
        // leave none: "\na\r\nb\n" gives "a b".
        if (gap && !spoken.isEmpty()) {
            spoken.append(u' ');
        }
        gap = false;
        spoken.append(c);
    }
    return spoken;
}

AccessibleLabel::AccessibleLabel(QLabel* label)
    : AccessiblePlainText(label, QAccessible::StaticText) {}

QLabel* AccessibleLabel::label() const {
    return static_cast<QLabel*>(widget());
}

void AccessibleLabel::SetText(QLabel& label, const QString& text) {
    if (label.text() == text) {
        return;
    }
    QAccessibleInterface* accessible =
        QAccessible::isActive() ? QAccessible::queryAccessibleInterface(&label) : nullptr;
    QAccessibleTextInterface* shown = accessible != nullptr ? accessible->textInterface() : nullptr;
    // Has to be read before setText, as the interface reads the label's current text and the old
    // one is then gone.
    const QString before = shown != nullptr ? shown->text(0, shown->characterCount()) : QString();
    label.setText(text);
    if (shown == nullptr) {
        return;
    }
    const QString after = shown->text(0, shown->characterCount());
    QAccessibleTextUpdateEvent event(&label, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

QString AccessibleLabel::Shown() const {
    const QLabel* shown = label();
    QString text = shown->text();
    // AutoText is decided by Qt's own guess, so a text that merely looks like markup is converted
    // too.
    if (shown->textFormat() == Qt::RichText ||
        (shown->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    }
    // The mnemonic is underlined only in a label for another control.
    return shown->buddy() != nullptr ? WithoutMnemonic(text) : text;
}

QAccessible::Role AccessibleLabel::role() const {
    // A label that shows a picture alone (a box's icon) is a picture.
    if (label()->text().isEmpty() && !label()->pixmap().isNull()) {
        return QAccessible::Graphic;
    }
    return QAccessible::StaticText;
}

QString AccessibleLabel::text(QAccessible::Text type) const {
    // An accessible name set on the widget wins over the label's text.
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        return Spoken(Shown());
    }
    return AccessiblePlainText::text(type);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleLabel::relations(QAccessible::Relation match) const {
    auto related = AccessiblePlainText::relations(match);
    if ((match & QAccessible::Labelled) != 0 && label()->buddy() != nullptr) {
        if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy())) {
            related.append({buddy, QAccessible::Labelled});
        }
    }
    return related;
}

} // namespace platform
