/*
 * Shows a window with no content set and checks its name, title, minimum size and opening size.
 */
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, OpensWithItsNameTitleAndSizes)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvel"));
    EXPECT_EQ(window.minimumSize(), QSize(940, 580));
    EXPECT_EQ(window.size(), QSize(1080, 660));
}
