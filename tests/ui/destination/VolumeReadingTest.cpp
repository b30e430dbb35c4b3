/*
 * Reads the facts of a real, small file system, first empty and then full, and of a folder that
 * does not exist. The numbers read are passed on to SpaceInfo, so the reading and its texts are
 * tested together.
 */
#include "support/SmallTmpfs.h"

#include "ui/destination/SpaceInfo.h"
#include "app/destination/DestinationReadings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(DestinationFacts, ASmallTmpfsReadsItsSizeAndFillsUp)
{
    SmallTmpfs fs(256 * 1024);
    ORVEL_REQUIRE_TMPFS(fs);
    const DestinationFacts empty = DestinationFacts::read(fs.root());
    EXPECT_TRUE(empty.isDirectory);
    // Stops the test here if there is no total, because the next line dereferences it.
    ASSERT_TRUE(empty.totalBytes.has_value());
    EXPECT_EQ(*empty.totalBytes, 256 * 1024);
    EXPECT_EQ(empty.availableBytes, empty.totalBytes);
    EXPECT_EQ(empty.readOnlyReason, std::nullopt);
    EXPECT_EQ(SpaceInfo::texts(empty, 4096).isShort, false);

    fs.fill();
    const DestinationFacts full = DestinationFacts::read(fs.root());
    EXPECT_EQ(full.availableBytes, 0);
    const SpaceInfo::Texts texts = SpaceInfo::texts(full, 4096);
    // With 0 bytes free a need of 4096 is short. The sizes count in thousands, so 4096 shows as 4
    // KB, and all 262,144 bytes used make 100 percent.
    EXPECT_TRUE(texts.isShort);
    EXPECT_EQ(texts.available, QStringLiteral("Zero KB available"));
    EXPECT_EQ(texts.needs, QStringLiteral("needs 4 KB"));
    EXPECT_EQ(texts.accessibleValue, QStringLiteral("100 percent"));
}

TEST(DestinationFacts, AFolderThatIsNotThere)
{
    QTemporaryDir dir;
    // The name lies in a fresh temporary folder, so nothing can exist there.
    const DestinationFacts reading = DestinationFacts::read(dir.filePath(QStringLiteral("gone")));
    EXPECT_FALSE(reading.isDirectory);
}
