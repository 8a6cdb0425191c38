// The main of every test program with windows: the Qt application object with the font
// substitutes the program installs, then GoogleTest.
#include "platform/FontSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const QApplication app(argc, argv);
    platform::InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
