#include "KilledOffloads.h"

#include "support/CardImage.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

// The same kills onto an exFAT drive through FUSE, where the final name is taken by an exclusive empty claim and a
// rename onto it: a kill between the two must not leave an empty file under the final name, nor a second copy.
TEST(OffloadKilledOnExfat, AnyInstantLosesNothingAndLeavesNoEmptyClaim)
{
    ORVEL_REQUIRE_REAL_CARDS();
    TestTree card(QStringLiteral("/media"));
    if (card.root().isEmpty())
        GTEST_SKIP() << "cards are folders under /media, which needs root";
    QString error;
    const std::unique_ptr<CardImage> drive = CardImage::create(256, QStringLiteral("KILLDEST"), &error);
    ASSERT_TRUE(drive) << qPrintable(error);
    for (int i = 0; i < 24; ++i)
        card.writeRandom(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')),
                         1000 + (i * 97'003) % 2'000'000, quint32(i + 1));
    card.write(QStringLiteral("EMPTY.WAV"));
    TestTree data;
    const KilledOffloads::Outcome outcome =
        KilledOffloads::run(card.root(), drive->mountPoint(), data.root(), 20, 1214);
    EXPECT_EQ(outcome.kills, 20);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join(u'\n').toStdString();
}
