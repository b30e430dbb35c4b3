/*
 * Pins the colour arithmetic of the themes to exact values: mix() blends two colours channel by
 * channel, and sweep() reads a colour at a position along a list of stops. The expected values are
 * literals, so a change in rounding by a single step shows.
 */
#include "ui/theme/ThemeMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ThemeMath::mix;
using ThemeMath::sweep;

TEST(ThemeMath, MixBlendsEachChannelAndRoundsHalvesAwayFromZero)
{
    // `t` is the share of `b`: 0 gives `a` and 1 gives `b`. For 0x007AFF towards white at 0.25,
    // green is 122 + 0.25 × 133 = 155.25, so 0x9B.
    struct Case
    {
        Rgb a, b;
        double t;
        Rgb expected;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0.5, 0x808080}, // 127.5 → 128
        {0x000000, 0xFFFFFF, 0.0, 0x000000},
        {0x000000, 0xFFFFFF, 1.0, 0xFFFFFF},
        {0x007AFF, 0xFFFFFF, 0.5, 0x80BDFF}, // 189.5 → 189 would be banker's rounding
        {0x007AFF, 0xFFFFFF, 0.25, 0x409BFF},
        {0x007AFF, 0x000000, 0.2, 0x0062CC},
        {0x007AFF, 0xFFFFFF, 0.3, 0x4DA2FF},
        {0x007AFF, 0xFFFFFF, 0.1, 0x1A87FF},
        {0x007AFF, 0x000000, 0.08, 0x0070EB},
        {0x007AFF, 0xFFFFFF, 0.4, 0x66AFFF},
        {0x007AFF, 0x000000, 0.35, 0x004FA6},
        {0x102030, 0x102030, 0.7, 0x102030},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mix(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(ThemeMath, SweepSpreadsTheStopsEvenlyAndClamps)
{
    const RgbList blackToWhite{0x000000, 0xFFFFFF};
    EXPECT_EQ(sweep(blackToWhite, 0.5), 0x808080u);
    EXPECT_EQ(sweep(blackToWhite, 2.0), 0xFFFFFFu);
    EXPECT_EQ(sweep(blackToWhite, 1.0), 0xFFFFFFu);
    EXPECT_EQ(sweep(blackToWhite, -1.0), 0x000000u);
    // Not a number compares false with everything, so it needs an answer of its own: the first
    // stop.
    EXPECT_EQ(sweep(blackToWhite, std::numeric_limits<double>::quiet_NaN()), 0x000000u);
    EXPECT_EQ(sweep({}, 0.5), 0x000000u);
    for (double t : {-3.0, 0.0, 0.4, 1.0, 9.0})
        EXPECT_EQ(sweep({0x123456}, t), 0x123456u);

    // Three stops lie at 0, 0.5 and 1. At 0.25 the colour is half-way between the first two: red
    // 58 and 92 give 75, or 0x4B.
    const RgbList greys{0x3A3A3C, 0x5C5C60, 0x7E7E83};
    EXPECT_EQ(sweep(greys, 0.0), 0x3A3A3Cu);
    EXPECT_EQ(sweep(greys, 0.25), 0x4B4B4Eu);
    EXPECT_EQ(sweep(greys, 0.5), 0x5C5C60u);
    EXPECT_EQ(sweep(greys, 0.75), 0x6D6D72u);
    EXPECT_EQ(sweep(greys, 1.0), 0x7E7E83u);
}
