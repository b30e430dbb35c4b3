#include "KilledOffloads.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

// The application killed again and again at random instants of an offload, as a crash, a forced quit or a power cut
// would, and started again: nothing may be lost, copied twice or left half made.
TEST(OffloadKilled, AnyInstantLosesNothingAndCopiesNothingTwice)
{
    TestTree card(QStringLiteral("/media"));
    if (card.root().isEmpty())
        GTEST_SKIP() << "cards are folders under /media, which needs root";
    for (int i = 0; i < 40; ++i)
        card.writeRandom(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')),
                         1000 + (i * 97'003) % 3'000'000, quint32(i + 1));
    card.write(QStringLiteral("EMPTY.WAV"));
    TestTree destinations;
    TestTree data;
    const KilledOffloads::Outcome outcome =
        KilledOffloads::run(card.root(), destinations.root(), data.root(), 30, 20261214);
    EXPECT_EQ(outcome.kills, 30);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join(u'\n').toStdString();
}
