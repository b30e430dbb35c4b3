/*
 * Fixes the wording and rounding of the texts shown for an offload: the detail line of a card, the
 * time left and the summary of a run.
 */
#include "engine/OffloadFormatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(OffloadFormatting, CardDetail)
{
    struct Case { qint64 newFiles; std::optional<qint64> copied; qint64 ignored; const char16_t *expected; };
    // A copied count, even 0, replaces the number of new files; nullopt shows the new files
    // instead. The ignored part appears only above 0, so -1 leaves it out.
    const Case cases[] = {
        {0, std::nullopt, 2, u"No new files \u00B7 2 ignored"},
        {0, std::nullopt, 0, u"No new files"},
        {1, std::nullopt, 0, u"1 new file"},
        {12345, std::nullopt, 1, u"12345 new files \u00B7 1 ignored"},
        {7, 0, 0, u"0 copied"},
        {7, 5, 3, u"5 copied \u00B7 3 ignored"},
        {2, std::nullopt, -1, u"2 new files"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OffloadFormatting::cardDetail(c.newFiles, c.copied, c.ignored), QString::fromUtf16(c.expected));
}

TEST(OffloadFormatting, EstimatedSecondsRemaining)
{
    using OffloadFormatting::estimatedSecondsRemaining;
    EXPECT_EQ(estimatedSecondsRemaining(10, 0, 5), std::nullopt);
    // Finished work gives 0 even with no time elapsed, where unfinished work would give no
    // estimate.
    EXPECT_EQ(estimatedSecondsRemaining(100, 100, 0), 0.0);
    EXPECT_EQ(estimatedSecondsRemaining(150, 100, 0), 0.0);
    EXPECT_EQ(estimatedSecondsRemaining(0, 100, 10), std::nullopt);
    EXPECT_EQ(estimatedSecondsRemaining(50, 100, 1.9), std::nullopt);
    EXPECT_EQ(estimatedSecondsRemaining(50, 100, std::nan("")), std::nullopt);
    EXPECT_EQ(estimatedSecondsRemaining(50, 100, std::numeric_limits<double>::infinity()), std::nullopt);
    // 25 of 100 in 2 seconds is 12.5 a second, so the other 75 take 6. Two seconds are enough for
    // an estimate, 1.9 are not.
    EXPECT_EQ(estimatedSecondsRemaining(25, 100, 2.0), 6.0);
}

TEST(OffloadFormatting, TimeLeftText)
{
    struct Case { std::optional<double> seconds; const char16_t *expected; };
    // Minutes are rounded up before hours are split off: 3541 seconds make 60 minutes, shown as 1
    // hr, and 3601 make 61.
    const Case cases[] = {
        {std::nullopt, u"Estimating time\u2026"},
        {std::nan(""), u"Estimating time\u2026"},
        {0.0, u"Almost done"},
        {-3.0, u"Almost done"},
        {59.9, u"Less than a minute left"},
        {60.0, u"About 1 min left"},
        {61.0, u"About 2 min left"},
        {3540.0, u"About 59 min left"},
        {3541.0, u"About 1 hr left"},
        {3600.0, u"About 1 hr left"},
        {3601.0, u"About 1 hr 1 min left"},
        {90000.0, u"About 25 hr left"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OffloadFormatting::etaText(c.seconds), QString::fromUtf16(c.expected)) << c.seconds.value_or(-1);
}

TEST(OffloadFormatting, SummaryLineLeavesOutCancellationAndFailures)
{
    OffloadSummary summary{3, 1, 0, true, {QStringLiteral("a: b")}};
    EXPECT_EQ(OffloadFormatting::summaryLine(summary), QStringLiteral("3 copied \u00B7 1 skipped \u00B7 0 failed"));
}
