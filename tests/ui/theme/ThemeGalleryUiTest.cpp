#include "ThemeGallery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

// Renders every component in light and dark. With ORVEL_SCREENSHOT set to a file path, the sheet is also written
// there (the project's screenshot is made that way, under Xvfb).
TEST(ThemeGallery, RendersEveryComponentInLightAndDark)
{
    const QImage sheet = ThemeGallery::render(2.0);
    ASSERT_FALSE(sheet.isNull());
    // The light Default cell's background is the light window colour, the dark one's the near-black of the dark
    // Default theme.
    EXPECT_EQ(sheet.pixelColor(4, 4), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_EQ(sheet.pixelColor(sheet.width() / 2 + 4, 4), QColor(0x1A, 0x1A, 0x1C));

    const QString path = qEnvironmentVariable("ORVEL_SCREENSHOT");
    if (!path.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(sheet.save(path));
    }
}
