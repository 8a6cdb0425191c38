// Saves pictures of the program's windows for the documentation. It drives the real
// classes in-process and grabs their widgets.
//
// usage: zel-screenshots OUTDIR SCENE
//   about   the About box
//   idle    the main window before the update
#include "WindowPicture.h"
#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/VersionInfo.h"
#include "platform/AppIcon.h"
#include "platform/FontSetup.h"
#include "platform/QtMessageBoxPresenter.h"

#include <cstdio>

#include <QApplication>
#include <QTimer>

namespace {

int Fail(const char* why) {
    std::fprintf(stderr, "zel-screenshots: %s\n", why);
    return 1;
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

int ShotAbout(const QString& dir) {
    CAboutBox box;
    box.setWindowIcon(platform::LoadIcon(128));
    box.show();
    Settle();
    return SavePicture(&box, dir, QStringLiteral("about")) ? 0 : 1;
}

int ShotIdle(const QString& dir) {
    CZELUpdaterApp app({});
    if (!app.InitInstance()) {
        return Fail("the program did not start (is another copy running?)");
    }
    Settle();
    const bool saved = SavePicture(app.GetMainWnd(), dir, QStringLiteral("main-idle"));
    app.ExitInstance();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    VersionInfo::Apply();
    QApplication::setWindowIcon(platform::LoadIcon(128));
    platform::InstallFontSubstitutes();
    platform::InstallQtMessageBoxPresenter();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        return Fail("usage: zel-screenshots OUTDIR about|idle");
    }
    const QString dir = args[1];
    const QString scene = args[2];
    if (scene == QLatin1String("about")) {
        return ShotAbout(dir);
    }
    if (scene == QLatin1String("idle")) {
        return ShotIdle(dir);
    }
    return Fail("unknown scene");
}
