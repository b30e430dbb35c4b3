#include "KilledOffloads.h"

#include "support/TestTree.h"

#include <gtest/gtest.h>

namespace {

// Every file is one chunk of the copy, so the instants a kill can break (the copy, the flush, the read-back, the
// journal, the rename, the ledger's save) come once a file whatever its size; smaller files put more of them in each
// second. Under ThreadSanitizer each process costs many times as much, and what the build adds is a look for races
// inside each run: every run is checked for reports however it ends, and a few kills take its recovery through what
// killed runs leave. The search for the one instant that loses a file, with many kills, is the plain build's.
#if defined(__SANITIZE_THREAD__)
constexpr int mostKills = 6;
constexpr int leastKills = 2;
constexpr int largestFile = 300'000;
#else
constexpr int mostKills = 30;
constexpr int leastKills = 4;
constexpr int largestFile = 1'000'000;
#endif

} // namespace

// The application killed again and again at random instants of an offload, as a crash, a forced quit or a power cut
// would, and started again: nothing may be lost, copied twice or left half made.
TEST(OffloadKilled, AnyInstantLosesNothingAndCopiesNothingTwice)
{
    // Ahead of the test runner's 900 s, with room for the card's set-up and its removal: a busy machine kills fewer
    // times in the same time.
    const QDeadlineTimer finishBy(780000);
    TestTree card(QStringLiteral("/media"));
    if (card.root().isEmpty())
        GTEST_SKIP() << "cards are folders under /media, which needs root";
    for (int i = 0; i < 40; ++i)
        card.writeRandom(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')),
                         1000 + (i * 97'003) % largestFile, quint32(i + 1));
    card.write(QStringLiteral("EMPTY.WAV"));
    TestTree destinations;
    TestTree data;
    const KilledOffloads::Work work{mostKills, leastKills, 100000, finishBy};
    const KilledOffloads::Outcome outcome =
        KilledOffloads::run(card.root(), destinations.root(), data.root(), work, 20261214);
    EXPECT_GE(outcome.kills, work.least);
    EXPECT_LE(outcome.kills, work.most);
    EXPECT_TRUE(outcome.faults.isEmpty()) << outcome.faults.join(u'\n').toStdString();
}
