#pragma once

#include <QAccessibleApplication>

namespace platform {

// The application as a screen reader lists it: by the program's name, the one its desktop
// entry and its windows' app id carry, not by the product's short name that its settings
// are filed under.
class AccessibleApplication : public QAccessibleApplication {
public:
    QString text(QAccessible::Text type) const override;
};

} // namespace platform
