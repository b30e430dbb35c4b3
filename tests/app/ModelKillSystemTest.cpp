#include "KilledOffloads.h"

#include "support/CardImage.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

// The same kills onto an exFAT drive through FUSE, where the final name is taken by an exclusive empty claim and a
// rename onto it: a kill between the two must not leave an empty file under the final name, nor a second copy.
TEST(OffloadKilledOnExfat, AnyInstantLosesNothingAndLeavesNoEmptyClaim)
{
    ORVEL_REQUIRE_REAL_CARDS();
    // Ahead of the test runner's 900 s, with room for the card's set-up and its taking out: a busy machine kills fewer
    // times in the same time.
    const QDeadlineTimer finishBy(780000);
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
    // Twenty kills took 107 s at a load of 30, and more than the test runner's 300 s at a load of 130: kills are made
    // for 100 s, twenty at most, and never fewer than four, one of them cutting a copy short.
    const KilledOffloads::Work work{20, 4, 100000, finishBy};
    const KilledOffloads::Outcome outcome =
        KilledOffloads::run(card.root(), drive->mountPoint(), data.root(), work, 1214);
    EXPECT_GE(outcome.kills, work.least);
    EXPECT_LE(outcome.kills, work.most);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join(u'\n').toStdString();
}
