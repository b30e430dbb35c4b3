#include "scanning/ShortClips.h"
#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "SameStemMatcher.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

Clip clip(const QString &relativePath)
{
    return Clip{QStringLiteral("/media/root/CARD/") + relativePath, relativePath, 100, std::nullopt,
                QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
}

QList<Clip> clips(const QStringList &paths)
{
    QList<Clip> result;
    for (const QString &path : paths)
        result.append(clip(path));
    return result;
}

const ShortClipRule fiveSeconds{true, 5};
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(ShortClipRule, SkipsOnlyMainVideosWithAKnownDurationBelowTheThreshold)
{
    const QList<Clip> candidates = clips({QStringLiteral("V1.MP4"), QStringLiteral("V2.MP4"), QStringLiteral("V3.MOV"),
                                          QStringLiteral("V4.MP4"), QStringLiteral("V5.MP4"), QStringLiteral("V6.MP4"),
                                          QStringLiteral("V7.MP4"), QStringLiteral("P.JPG"), QStringLiteral("A.WAV"),
                                          QStringLiteral("R.BRAW"), QStringLiteral("L.LRV")});
    const QHash<QString, double> durations{
        {QStringLiteral("V1.MP4"), 4.9}, {QStringLiteral("V2.MP4"), 5.0}, {QStringLiteral("V3.MOV"), 0.0},
        {QStringLiteral("V5.MP4"), -1},  {QStringLiteral("V6.MP4"), nan}, {QStringLiteral("V7.MP4"), -inf},
        {QStringLiteral("P.JPG"), 1},    {QStringLiteral("A.WAV"), 1},    {QStringLiteral("L.LRV"), 1}};
    // V4 and the BRAW file have no known duration; photos, audio and proxies are never short on their own.
    const auto skip = ShortClipSkip::find(candidates, candidates, durations, fiveSeconds, {}, false,
                                          FileRules::standard(), matchSameStem);
    EXPECT_EQ(relativePathsOf(skip.clips), (QStringList{QStringLiteral("V1.MP4"), QStringLiteral("V3.MOV")}));
    EXPECT_EQ(skip.ids, (QSet<QString>{QStringLiteral("V1.MP4"), QStringLiteral("V3.MOV")}));
    EXPECT_TRUE(skip.sidecarCounts.isEmpty());
}

TEST(ShortClipRule, SkipsNothingWhenOffIncludedOrAtZero)
{
    const QList<Clip> candidates = clips({QStringLiteral("V1.MP4"), QStringLiteral("V1.XML")});
    const QHash<QString, double> durations{{QStringLiteral("V1.MP4"), 1}};
    const auto find = [&](ShortClipRule rule, const QSet<QString> &included, bool includeAll) {
        return ShortClipSkip::find(candidates, candidates, durations, rule, included, includeAll,
                                   FileRules::standard(), matchSameStem);
    };
    EXPECT_EQ(find({false, 5}, {}, false), ShortClipSkip{});
    EXPECT_EQ(find(fiveSeconds, {}, true), ShortClipSkip{});
    EXPECT_EQ(find({true, 0}, {}, false), ShortClipSkip{});
    EXPECT_EQ(find({true, -5}, {}, false), ShortClipSkip{});
    EXPECT_EQ(find(fiveSeconds, {QStringLiteral("V1.MP4")}, false), ShortClipSkip{});
    EXPECT_FALSE(find(fiveSeconds, {}, false).isEmpty());
}

TEST(ShortClipRule, CompanionsStayWithTheirShortClipOnlyWhenTheyAreCandidates)
{
    // C2's sidecar was offloaded before: it is among the card's files but not a candidate.
    const QList<Clip> candidates = clips({QStringLiteral("DCIM/C1.MP4"), QStringLiteral("DCIM/C1.XML"),
                                          QStringLiteral("DCIM/C1.WAV"), QStringLiteral("DCIM/C1.LRV"),
                                          QStringLiteral("DCIM/C2.MP4"), QStringLiteral("DCIM/C3.MP4"),
                                          QStringLiteral("DCIM/C3.XML")});
    const QList<Clip> files = candidates + clips({QStringLiteral("DCIM/C2.XML")});
    const QHash<QString, double> durations{{QStringLiteral("DCIM/C1.MP4"), 2},
                                           {QStringLiteral("DCIM/C2.MP4"), 2},
                                           {QStringLiteral("DCIM/C3.MP4"), 20}};
    const auto skip = ShortClipSkip::find(candidates, files, durations, fiveSeconds, {}, false, FileRules::standard(),
                                          matchSameStem);
    EXPECT_EQ(relativePathsOf(skip.clips), (QStringList{QStringLiteral("DCIM/C1.MP4"), QStringLiteral("DCIM/C2.MP4")}));
    EXPECT_EQ(skip.ids, (QSet<QString>{QStringLiteral("DCIM/C1.MP4"), QStringLiteral("DCIM/C1.XML"),
                                       QStringLiteral("DCIM/C1.WAV"), QStringLiteral("DCIM/C1.LRV"),
                                       QStringLiteral("DCIM/C2.MP4")}));
    EXPECT_EQ(skip.sidecarCounts, (QHash<QString, int>{{QStringLiteral("DCIM/C1.MP4"), 3}}));
}

TEST(ShortClipRule, AVideoListedAsProxyIsOnlySkippedWithItsMainClip)
{
    FileRules rules = FileRules::standard();
    rules.proxyExtensions.append(QStringLiteral("mp4"));
    const QList<Clip> candidates = clips({QStringLiteral("X.MOV"), QStringLiteral("X.MP4"), QStringLiteral("Y.MP4")});
    const QHash<QString, double> durations{
        {QStringLiteral("X.MOV"), 1}, {QStringLiteral("X.MP4"), 1}, {QStringLiteral("Y.MP4"), 1}};
    const auto skip = ShortClipSkip::find(candidates, candidates, durations, fiveSeconds, {}, false, rules,
                                          matchSameStem);
    EXPECT_EQ(relativePathsOf(skip.clips), QStringList{QStringLiteral("X.MOV")});
    EXPECT_EQ(skip.ids, (QSet<QString>{QStringLiteral("X.MOV"), QStringLiteral("X.MP4")}));
}

TEST(ShortClipRule, KeepsTheOrderOfTheCandidates)
{
    const QList<Clip> candidates = clips({QStringLiteral("B.MP4"), QStringLiteral("A.MP4")});
    QList<Clip> files = candidates;
    std::reverse(files.begin(), files.end());
    const QHash<QString, double> durations{{QStringLiteral("A.MP4"), 1}, {QStringLiteral("B.MP4"), 1}};
    const auto skip = ShortClipSkip::find(candidates, files, durations, fiveSeconds, {}, false, FileRules::standard(),
                                          matchSameStem);
    EXPECT_EQ(relativePathsOf(skip.clips), (QStringList{QStringLiteral("B.MP4"), QStringLiteral("A.MP4")}));
}

} // namespace
