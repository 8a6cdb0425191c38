#pragma once

#include <functional>

#include <QByteArray>
#include <QStringList>

// Whether the toolkit will find something to draw on, decided before it starts: without
// one it aborts. The platform is the one `-platform NAME` (or `--platform NAME`) names,
// else QT_QPA_PLATFORM, else the desktop's own (then DISPLAY or WAYLAND_DISPLAY must be
// set). xcb needs DISPLAY and the wayland platforms WAYLAND_DISPLAY; every other platform
// (offscreen, minimal, vnc, linuxfb, eglfs, ...) draws without a display server. Of a list
// ("wayland;xcb"), which the toolkit tries in turn, one entry must do.
// `arguments` are those after the program name; `environment` reads a variable.
bool HasDisplay(const QStringList& arguments,
                const std::function<QByteArray(const char*)>& environment);

// Whether `arguments` name a platform for the toolkit (-platform NAME): options of the
// toolkit's, which only it takes.
bool NamesPlatform(const QStringList& arguments);
