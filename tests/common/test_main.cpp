// Runs GoogleTest inside a QApplication so that widget, timer and event-loop
// code can be tested. CTest sets QT_QPA_PLATFORM=offscreen; running a test
// executable by hand defaults to it as well.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
