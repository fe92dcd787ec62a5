// The main of the tests that paint with fonts (the charts, the reports' pictures): painting
// needs a QGuiApplication before the first font; they always run offscreen.
#include <gtest/gtest.h>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
