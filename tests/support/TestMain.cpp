// The one main of every test program: the Qt application object, then GoogleTest.
#include "support/PrivateNetwork.h"

#ifdef ZEL_GUI_TEST
#include "platform/FontSetup.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ZEL_NETWORK_TEST
    // Refuses (exits) unless this is the test LAN's private namespace.
    zeltest::RequirePrivateNetwork();
#endif
    TestApplication app(argc, argv);
#ifdef ZEL_GUI_TEST
    platform::InstallFontSubstitutes();
#endif
    return RUN_ALL_TESTS();
}
