#include <gtest/gtest.h>

#ifdef ORVEL_TEST_GUI
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

// Every test program has a Qt application so that event loops, queued calls and timers behave as in Orvel.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets tests draw offscreen unless the caller chose a display (Xvfb for screenshots).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
