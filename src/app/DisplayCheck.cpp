/*
 * Predicts from the arguments and environment alone whether the toolkit can start, so it can run
 * before any application object exists. PlatformList settles which platform names count, and
 * HasDisplay tests them in turn until one is usable. Nothing connects to a display server; a
 * variable that is set and not empty is enough.
 */
#include "app/DisplayCheck.h"

#include <algorithm>

namespace {

bool IsPlatformOption(const QString& argument) {
    return argument == QLatin1String("-platform") || argument == QLatin1String("--platform");
}

// The platform list the toolkit will try: the last -platform argument wins over the
// environment, as in the toolkit.
QByteArray PlatformList(const QStringList& arguments,
                        const std::function<QByteArray(const char*)>& environment) {
    QByteArray list = environment("QT_QPA_PLATFORM");
    // The bound leaves room for a value: a trailing "-platform" names nothing, and the earlier
    // choice stands.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (IsPlatformOption(arguments[i])) {
            list = arguments[i + 1].toLocal8Bit();
        }
    }
    return list;
}

} // namespace

bool NamesPlatform(const QStringList& arguments) {
    return std::ranges::any_of(arguments, IsPlatformOption);
}

bool HasDisplay(const QStringList& arguments,
                const std::function<QByteArray(const char*)>& environment) {
    const bool x11 = !environment("DISPLAY").isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    bool named = false;
    for (const QByteArray& entry : PlatformList(arguments, environment).split(';')) {
        // "name:option=value,...": only the name counts.
        const qsizetype colon = entry.indexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        if (name.isEmpty()) {
            continue;
        }
        named = true;
        const bool usable = name == "xcb"                ? x11
                            : name.startsWith("wayland") ? wayland
                                                         : true; // needs no display server
        if (usable) {
            return true;
        }
    }
    // Reached with names only when none was usable: "xcb" with just WAYLAND_DISPLAY set gives
    // false. An empty list splits into one empty entry, which is skipped, so either variable will
    // do.
    return !named && (x11 || wayland);
}
