// The main of every test program with windows: the Qt application object with the font
// substitutes and the catalogs the program installs, then GoogleTest. A Qt warning fails the test
// it comes in, or the program. Its cases print Qt strings as text (support/TestMain.h).
#include "platform/Translations.h"
#include "platform/widgets/FontSetup.h"
#include "support/Fixtures.h"
#include "support/PrivateNetwork.h"
#include "support/QtMessageGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    zeltest::RequireRunnersNamespace();
    zeltest::FailOnQtWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        const zeltest::RuntimeDirForTheRun runtime;
        const QApplication app(argc, argv);
        platform::InstallFontSubstitutes();
        platform::InstallTranslators();
        result = RUN_ALL_TESTS();
    }
    return result != 0 || zeltest::QtWarnedOutsideTests() ? 1 : 0;
}
