#include "platform/widgets/DialogFrame.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

namespace platform {
namespace {

// Each time its dialog is shown, after the toolkit has placed it (a dialog without a
// parent goes to the middle of the screen) and before it appears: attaches it to the main
// window, as a dialog of the main window's, and centres it there. Where the display server
// places windows itself (Wayland), the attachment is what puts it over the main window.
class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto& dialog = *static_cast<QWidget*>(watched);
            AttachToMainWindow(dialog);
            CentreOverMainWindow(dialog);
        }
        return false;
    }

private:
    static void AttachToMainWindow(QWidget& dialog) {
        const QWidget* main = MainWindow();
        if (main == nullptr || main == &dialog || dialog.parentWidget() != nullptr ||
            dialog.windowHandle() == nullptr) {
            return;
        }
        dialog.windowHandle()->setTransientParent(main->windowHandle());
    }
};

} // namespace

void UseDialogFrame(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setSizeGripEnabled(false);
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
        frame.moveLeft(std::clamp(frame.left(), room.left(),
                                  std::max(room.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(),
                                 std::max(room.top(), room.bottom() + 1 - frame.height())));
    }
    window.move(frame.topLeft());
}

int WidthForTitle(const QString& title) {
    // Up to three buttons on the right of a centred title, the icon on its left: Qt's
    // Wayland caption keeps 77 pixels on the right, X window managers less for a dialog.
    constexpr int kRoomEachSide = 77;
    // Qt's Wayland caption draws the title 14 pixels high but centres it by its width in
    // the application's font; a little more for the rounding of both.
    constexpr int kWaylandCaptionPixels = 14;
    constexpr int kSlack = 16;
    QFont desktop = QApplication::font("QMdiSubWindowTitleBar");
    desktop.setBold(true);
    QFont drawn = QGuiApplication::font();
    drawn.setPixelSize(kWaylandCaptionPixels);
    const int centredBy = QFontMetrics(QGuiApplication::font()).horizontalAdvance(title);
    // The drawn title ends at (width - centredBy) / 2 + its own width, before the room.
    const int wayland = 2 * QFontMetrics(drawn).horizontalAdvance(title) - centredBy;
    const int desktopWidth = QFontMetrics(desktop).horizontalAdvance(title);
    return std::max(wayland, desktopWidth) + 2 * kRoomEachSide + kSlack;
}

bool CanPlaceWindows() {
    // "wayland", "wayland-egl" and the like: the plugins of the Wayland platform.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
