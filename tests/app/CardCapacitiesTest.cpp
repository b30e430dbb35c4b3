#include "app/cards/CardCapacities.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// A folder that merely lies on a disk is not a card: it reads as unknown rather than as the size of the disk under it
// (which is what a card's mount point shows once the card is gone but the folder stays).
TEST(CardCapacities, OnlyAMountPointHasACapacity)
{
    EXPECT_GT(CardCapacities::read(QStringLiteral("/")).value_or(0), 0);
    EXPECT_GT(CardCapacities::read(QStringLiteral("/proc")).value_or(-1), -1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(CardCapacities::read(folder.path()), std::nullopt);
    EXPECT_EQ(CardCapacities::read(folder.filePath(QStringLiteral("missing"))), std::nullopt);
}

TEST(CardCapacities, ReadsOncePerMountOffTheCallersThread)
{
    CardCapacities capacities;
    QSignalSpy answered(&capacities, &CardCapacities::changed);
    const CardVolume root{QStringLiteral("/"), QStringLiteral("root"), std::nullopt};
    EXPECT_EQ(capacities.capacity(root), std::nullopt); // asked, not yet known
    // The answer may already have come by the time the test waits: a read that finishes before its continuation is
    // attached answers at once.
    ASSERT_TRUE(waitUntil([&] { return answered.count() == 1; }));
    const std::optional<qint64> bytes = capacities.capacity(root);
    ASSERT_TRUE(bytes);
    EXPECT_GT(*bytes, 0);
    EXPECT_EQ(capacities.capacity(root), bytes);
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.count(), 1); // no second read

    // Another card under the same mount point is read anew; a card no longer listed is forgotten.
    const CardVolume relabelled{QStringLiteral("/"), QStringLiteral("other"), std::nullopt};
    EXPECT_EQ(capacities.capacity(relabelled), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return answered.count() == 2; }));
    capacities.retain({relabelled});
    EXPECT_EQ(capacities.capacity(root), std::nullopt);
}

// A read that finds what was known already (here: no capacity, for a folder that is not a mount point) tells nothing:
// whoever follows the capacities redraws for a change only.
TEST(CardCapacities, AReadThatFindsNothingNewTellsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CardCapacities capacities;
    QSignalSpy answered(&capacities, &CardCapacities::changed);
    const CardVolume card{folder.path(), QStringLiteral("FOLDER"), std::nullopt};
    EXPECT_EQ(capacities.capacity(card), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return capacities.isRead(card); }));
    EXPECT_EQ(capacities.capacity(card), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.count(), 0);
}
