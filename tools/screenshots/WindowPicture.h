#pragma once

#include <QImage>
#include <QString>

class QWidget;

// A picture of a top-level window as the user sees it: its contents under a plain
// caption bar with icon, title and the buttons its flags allow. Offscreen and bare X
// servers draw no window frames, so the caption is drawn here.
QImage PictureOfWindow(QWidget* window);

// Saves `window`'s picture as <dir>/<name>.png; false (and a message) on failure.
bool SavePicture(QWidget* window, const QString& dir, const QString& name);
