#include "app/CZELUpdaterApp.h"
#include "app/VersionInfo.h"
#include "platform/AppIcon.h"
#include "platform/FontSetup.h"
#include "platform/QtMessageBoxPresenter.h"
#include "platform/Translations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QFontDatabase>

namespace {

// Without a display the toolkit aborts; say why and fail cleanly instead.
bool HasDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) {
            return true;
        }
    }
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

void WarnWithoutJapaneseFont() {
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        std::fputs("zel-updater: no font with Japanese characters is installed; texts will not "
                   "show (install fonts-ipafont-gothic)\n",
                   stderr);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay(argc, argv)) {
        std::fputs("zel-updater: no display (set DISPLAY or WAYLAND_DISPLAY, or "
                   "QT_QPA_PLATFORM=offscreen)\n",
                   stderr);
        return 1;
    }
    QApplication qapp(argc, argv);
    platform::InstallTranslators();
    VersionInfo::Apply();
    QApplication::setWindowIcon(platform::LoadIcon(128));
    platform::InstallFontSubstitutes();
    platform::InstallQtMessageBoxPresenter();
    WarnWithoutJapaneseFont();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CZELUpdaterApp app(arguments);
    if (!app.InitInstance()) {
        return app.ExitInstance();
    }
    QApplication::exec();
    return app.ExitInstance();
}
