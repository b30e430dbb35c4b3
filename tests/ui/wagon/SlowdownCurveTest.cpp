#include "ui/wagon/SlowdownCurve.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SlowdownCurve, HasItsSampleCountAndTotal)
{
    const SlowdownCurve &curve = SlowdownCurve::shared();
    ASSERT_EQ(curve.samples.size(), 1347u);
    EXPECT_EQ(curve.samples.front(), 0.0);
    EXPECT_NEAR(curve.total, 848.627, 0.0005);
    EXPECT_EQ(curve.total, curve.samples.back());
    // The run is over after 5.5 s (sample 1,320); the samples after it add nothing.
    EXPECT_LT(curve.samples[1319], curve.total);
    for (std::size_t i = 1320; i < curve.samples.size(); ++i)
        EXPECT_EQ(curve.samples[i], curve.total) << i;
    // The first 0.85 of progress is driven at full speed: 1.375 points a sample.
    EXPECT_DOUBLE_EQ(curve.samples[1], 330.0 / 240.0);
}

TEST(SlowdownCurve, IsBuiltOnceAndEqualsAFreshBuild)
{
    EXPECT_EQ(&SlowdownCurve::shared(), &SlowdownCurve::shared());
    EXPECT_EQ(SlowdownCurve::shared(), SlowdownCurve::build());
}

TEST(SlowdownCurve, RemainingDistanceByProgress)
{
    const SlowdownCurve &curve = SlowdownCurve::shared();
    struct Row
    {
        double progress;
        double remaining;
    };
    const Row rows[] = {
        {-1.0, 848.6268320},  {0.0, 848.6268320},   {0.5, 848.6268320},   {0.72, 848.6268320},
        {0.75, 757.4979794},  {0.8, 591.2227307},   {0.85, 400.2993460},  {0.898, 200.2501536},
        {0.9, 192.5348719},   {0.95, 43.2950326},   {0.99, 0.9631094},    {0.999, 0.0035413},
        {1.0, 0.0},           {1.5, 0.0},
    };
    for (const Row &row : rows)
        EXPECT_NEAR(curve.total - curve.distance(row.progress), row.remaining, 1e-6) << row.progress;
}

TEST(SlowdownCurve, DistanceIsContinuousAndNeverFalls)
{
    const SlowdownCurve &curve = SlowdownCurve::shared();
    double previous = curve.distance(0.7);
    for (int i = 1; i <= 30000; ++i) {
        const double progress = 0.7 + 0.31 * i / 30000.0;
        const double d = curve.distance(progress);
        ASSERT_GE(d, previous) << progress;
        // At most full speed for the time this step of progress takes at its slowest (at 0.72, where the run starts
        // steepest): a jump would show as the wagon teleporting.
        ASSERT_LT(d - previous, 1.0) << progress;
        previous = d;
    }
    EXPECT_EQ(curve.distance(1.0), curve.total);
}
