#pragma once

#include "platform/widgets/AccessiblePlainText.h"

class QLineEdit;

namespace platform {

// A read-only field as a screen reader reads it: a text, read only and not editable, with
// no editing interface. The toolkit's own says "editable" of every field.
class AccessibleReadOnlyField : public AccessiblePlainText {
public:
    explicit AccessibleReadOnlyField(QLineEdit* field);

    QString Shown() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    using AccessiblePlainText::text;
    int cursorPosition() const override;

private:
    QLineEdit* field() const;
};

} // namespace platform
