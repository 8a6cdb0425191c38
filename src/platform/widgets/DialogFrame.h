#pragma once

class QDialog;
class QString;
class QWidget;

namespace platform {

// Gives `dialog` the frame of the program's modal dialogs: a caption with a close box,
// no sizing, no maximise; its layout fixes its size. It opens as a dialog of the main
// window (MainWindow), centred over it, however it was made, and exec() keeps it modal to
// the whole application.
void UseDialogFrame(QDialog& dialog);

// The program's main window: its visible top-level QMainWindow, or null.
QWidget* MainWindow();

// Moves the top-level `window` so that it is centred over the main window, kept on the
// main window's screen; without a main window it stays where it is. Where the program
// cannot place its windows (CanPlaceWindows), the move does nothing.
void CentreOverMainWindow(QWidget& window);

// The least width of a window's contents at which its caption shows `title` whole: in
// the desktop's bold caption font, and as Qt's own Wayland caption draws it; either
// centres it over the whole width, with the icon on the left and up to three buttons on
// the right, so each side keeps that room.
int WidthForTitle(const QString& title);

// Whether the program places its own windows: not on Wayland, where the compositor places
// a window when it maps it and keeps it there, however its size changes later.
bool CanPlaceWindows();

} // namespace platform
