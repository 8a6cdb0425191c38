#include "view/PumpMessages.h"

#include <QCoreApplication>

void PumpMessages() {
    // Pending events only; deferred deletes wait for the outer loop, so nothing the
    // caller still uses is destroyed under it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
