/*
 * Checks the arithmetic that places the wagon, cabin, scenery tiles and wheels for a given
 * progress, width or distance. The calls need no set-up and no order, so each test stands by
 * itself.
 */
#include "ui/wagon/WagonLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(WagonLayout, WagonRunsFromEighteenToTwoHundredEighteenShortOfTheEnd)
{
    // The run is the width less 236, here 864, so half way is 18 + 432.
    EXPECT_EQ(WagonLayout::wagonX(0, 1100), 18);
    EXPECT_EQ(WagonLayout::wagonX(1, 1100), 1100 - 218);
    EXPECT_EQ(WagonLayout::wagonX(0.5, 1100), 18 + 432);
    EXPECT_EQ(WagonLayout::wagonX(-1, 1100), 18);
    EXPECT_EQ(WagonLayout::wagonX(3, 1100), 1100 - 218);
}

TEST(WagonLayout, CabinAppearsForTheLastTwoHundredPoints)
{
    EXPECT_FALSE(WagonLayout::cabinOffset(0.5));
    EXPECT_FALSE(WagonLayout::cabinOffset(0.72));
    EXPECT_FALSE(WagonLayout::cabinOffset(0.85));
    EXPECT_FALSE(WagonLayout::cabinOffset(0.897)); // 203.9 points left
    ASSERT_TRUE(WagonLayout::cabinOffset(0.899));  // 196.4 left
    EXPECT_NEAR(*WagonLayout::cabinOffset(0.899), 196.4, 0.1);
    EXPECT_NEAR(*WagonLayout::cabinOffset(0.95), 43.2950326, 1e-6);
    // An empty optional never equals 0.0, so this also shows that the cabin is present at the end.
    EXPECT_EQ(WagonLayout::cabinOffset(1.0), 0.0);
}

TEST(WagonLayout, ScrollOffsetsStayWithinTheirPeriod)
{
    struct Row
    {
        double k, period, distance, offset;
    };
    // The offset is k × distance wrapped into the period: 2 × 1500 - 2120 = 880, and -1 wraps up
    // to 27. For -1e-18, adding the period would round to 28 itself, outside the range, so 0 is
    // expected.
    const Row rows[] = {
        {0.036, 1060, 0, 0},         {0.036, 1060, 10000, 360},   {2, 2120, 1500, 880},
        {1, 28, 29.5, 1.5},          {1, 28, -1, 27},             {2, 1060, -700, 720},
        {0.2, 1060, -1e7, 220},        {1, 28, -1e-18, 0},          {0.08, 1060, -123456.7, 723.464},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.k << " " << row.period << " " << row.distance);
        const double o = WagonLayout::scrollOffset(row.k, row.period, row.distance);
        EXPECT_GE(o, 0.0);
        EXPECT_LT(o, row.period);
        EXPECT_NEAR(o, row.offset, 1e-6);
    }
}

TEST(WagonLayout, TilesCoverTheWidthAndNothingWhenThereIsNone)
{
    // Tiles repeat until one would start at or past the width; here the third would be at 1820.
    EXPECT_EQ(WagonLayout::tiles(-300, 1060, 1100), (std::vector<double>{-300, 760}));
    EXPECT_EQ(WagonLayout::tiles(0, 1060, 500), (std::vector<double>{0})); // narrower than a tile: still the first
    EXPECT_EQ(WagonLayout::tiles(-5, 2100, 2095), (std::vector<double>{-5}));
    EXPECT_TRUE(WagonLayout::tiles(0, 1060, 0).empty());
    EXPECT_TRUE(WagonLayout::tiles(-10, 1060, -50).empty());
}

TEST(WagonLayout, WheelsRollSixPointSixPointsPerRadian)
{
    EXPECT_EQ(WagonLayout::wheelAngle(0), 0.0);
    EXPECT_NEAR(WagonLayout::wheelAngle(6.6), 57.3 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(WagonLayout::wheelAngle(-6.6), (360 - 57.3) * std::numbers::pi / 180, 1e-12);
    // One full turn, about 41.47 points. The extra 1e-9 below keeps rounding from leaving the
    // angle just under 2π instead of near 0.
    const double turn = 6.6 * 360 / 57.3;
    EXPECT_NEAR(WagonLayout::wheelAngle(turn + 1e-9), 0.0, 1e-6);
}

TEST(WagonLayout, PinesOpenForTheCabinFromNinetyThreePercent)
{
    EXPECT_EQ(WagonLayout::clearPinesOpacity(0.9), 0.0);
    EXPECT_EQ(WagonLayout::clearPinesOpacity(0.93), 0.0);
    EXPECT_NEAR(WagonLayout::clearPinesOpacity(0.965), 0.5, 1e-9);
    EXPECT_EQ(WagonLayout::clearPinesOpacity(1.0), 1.0);
}
