#include "platform/widgets/Accessibility.h"

#include "platform/widgets/AccessibleApplication.h"
#include "platform/widgets/AccessibleLabel.h"
#include "platform/widgets/AccessibleReadOnlyField.h"
#include "platform/widgets/Announcer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace platform {
namespace {

// Asked for each class of an object, most derived first; null leaves it to the toolkit.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (object != nullptr && object == QCoreApplication::instance()) {
        return new AccessibleApplication; // the toolkit's cache owns it
    }
    if (auto* announcer = dynamic_cast<Announcer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    if (className == QLatin1String("QLabel")) {
        if (auto* label = qobject_cast<QLabel*>(object)) {
            return new AccessibleLabel(label);
        }
    }
    // A field that takes input keeps the toolkit's, with its editing.
    if (className == QLatin1String("QLineEdit")) {
        if (auto* field = qobject_cast<QLineEdit*>(object);
            field != nullptr && field->isReadOnly()) {
            return new AccessibleReadOnlyField(field);
        }
    }
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    // The last one installed is asked first: after the application's own for widgets.
    QAccessible::installFactory(MakeAccessible);
}

} // namespace platform
