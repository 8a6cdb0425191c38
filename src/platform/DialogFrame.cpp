/*
 * Gives dialogs a fixed frame and places them when they appear. UseDialogFrame hangs an event
 * filter on the dialog; at each Show event it calls CentreOverMainWindow, which looks the main
 * window up afresh, so no pointer to it is kept.
 */
#include "platform/DialogFrame.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>

namespace platform {
namespace {

// Centres its dialog each time it is shown: after the toolkit has placed it (a dialog
// without a parent goes to the middle of the screen), before it appears.
class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            CentreOverMainWindow(*static_cast<QWidget*>(watched));
        }
        // Passes the event on; true would keep it from the dialog.
        return false;
    }
};

} // namespace

void UseDialogFrame(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setSizeGripEnabled(false);
    // Works on the layout the dialog has now, so set the layout before calling this.
    if (QLayout* layout = dialog.layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    dialog.installEventFilter(new CentreOnShow(&dialog));
}

QWidget* MainWindow() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto main = std::ranges::find_if(windows, [](const QWidget* w) {
        return w->isVisible() && qobject_cast<const QMainWindow*>(w) != nullptr;
    });
    return main != windows.end() ? *main : nullptr;
}

void CentreOverMainWindow(QWidget& window) {
    const QWidget* main = MainWindow();
    if (main == nullptr || main == &window) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(main->frameGeometry().center());
    if (const QScreen* screen = main->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, a frame
        // 400 wide may start at 0 to 1520. std::max keeps the upper bound from falling below the
        // lower, which std::clamp does not allow; a frame wider than the screen starts at its left
        // edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(),
                                  std::max(room.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(),
                                 std::max(room.top(), room.bottom() + 1 - frame.height())));
    }
    window.move(frame.topLeft());
}

} // namespace platform
