// Runs GoogleTest inside a QApplication so that widget, timer and event-loop
// code can be tested, with the widget sides of the seams installed as the
// program installs them. CTest sets QT_QPA_PLATFORM=offscreen; running a test
// executable by hand defaults to it as well.
#include "platform/WindowSides.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installWindowSides();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
