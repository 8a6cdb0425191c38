// Saves a picture of an X window (or of the whole screen) as PNG, for the demo under Xvfb.
//
// usage: zel-xgrab OUT.png [WINDOW-ID]
#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: zel-xgrab OUT.png [WINDOW-ID]\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QGuiApplication app(argc, argv);
    bool ok = true;
    const WId window = argc == 3 ? QString::fromLocal8Bit(argv[2]).toULongLong(&ok, 0) : 0;
    if (!ok) {
        std::fprintf(stderr, "zel-xgrab: not a window id: %s\n", argv[2]);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "zel-xgrab: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
