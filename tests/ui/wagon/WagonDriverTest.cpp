/*
 * Checks how the wagon's state moves from frame to frame: advance takes a state, a clock time, the
 * reported progress and the arrived and stopped flags, and returns the next state. The table test
 * gives one frame to each prepared state; the later tests feed every result back in, so they also
 * cover what carries over between frames, such as the last time and the speed. cabinOffset, the
 * distance left to the cabin, is checked on its own as well.
 */
#include "ui/wagon/WagonDriver.h"

#include "ui/wagon/SlowdownCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// In the expected rows, infinity marks a cabin that is not yet due, as cabinOffset gives up to
// progress 0.72.
constexpr double inf = std::numeric_limits<double>::infinity();

WagonDriver driverAt(double progress, std::optional<double> lastTime = {}, double speed = 0.0,
                     std::optional<double> lastOffset = {})
{
    WagonDriver driver(progress);
    driver.lastTime = lastTime;
    driver.speed = speed;
    driver.lastOrvelOffset = lastOffset;
    return driver;
}

struct Frame
{
    double time;
    double target;
    bool arrived;
    bool stopped;
};

struct Row
{
    const char *what;
    WagonDriver before;
    Frame frame;
    double progress, distance, arrival, speed;
    double lastOffset;
};

} // namespace

TEST(WagonDriver, StartsStandingAtItsClampedProgress)
{
    EXPECT_EQ(WagonDriver(0.4), driverAt(0.4));
    EXPECT_EQ(WagonDriver(1.4).progress, 1.0);
    EXPECT_EQ(WagonDriver(-0.2).progress, 0.0);
    const WagonDriver driver(0.3);
    EXPECT_EQ(driver.distance, 0.0);
    EXPECT_EQ(driver.arrival, 0.0);
    EXPECT_EQ(driver.speed, 0.0);
    EXPECT_FALSE(driver.lastTime);
    EXPECT_FALSE(driver.lastOrvelOffset);
}

TEST(WagonDriver, OneFrameByCase)
{
    const double offset95 = WagonDriving::cabinOffset(0.95); // 43.295 points: wholly speed-matched
    const double offset90 = WagonDriving::cabinOffset(0.9);  // 192.535 points: partly
    // Full speed is 330 points a second. In the third row progress covers 1 - exp(-(1/15)/0.45) =
    // 0.1377 of the 0.4 to go, speed covers 1 - exp(-(1/15)/0.25) = 0.2341 of the way to 1, and
    // distance grows by the new speed: 0.2341 × 330 / 15 = 5.15. In the first cabin row, 2.75
    // points in 1/60 s is half of full speed, so speed heads for 0.5 and goes from 0.2 to 0.2193.
    const Row rows[] = {
        {"first frame: nothing moves", driverAt(0.5), {100, 0.9, false, false}, 0.5, 0, 0, 0, inf},
        {"first frame: a target within 0.0005 snaps", driverAt(0.5), {100, 0.5004, false, false}, 0.5004, 0, 0, 0, inf},
        {"progress eases over 1/15 s and speed picks up", driverAt(0.2, 10.0), {10 + 1 / 15.0, 0.6, false, false},
         0.2550786573, 5.1495765560, 0, 0.2340716616, inf},
        {"a pause of 5 s counts as 1/15 s", driverAt(0.2, 10.0), {15, 0.6, false, false},
         0.2550786573, 5.1495765560, 0, 0.2340716616, inf},
        {"the clock going back counts as no time", driverAt(0.2, 10.0, 0.5), {9, 0.6, false, false},
         0.2, 0, 0, 0.5, inf},
        {"a lower target leaves the progress", driverAt(0.6, 0.0), {1 / 60.0, 0.3, false, false},
         0.6, 0.3547115823, 0, 0.0644930150, inf},
        {"near the cabin the speed follows its approach", driverAt(0.95, 0.0, 0.2, offset95 + 2.75),
         {1 / 60.0, 0.95, false, false}, 0.95, 1.2064134747, 0, 0.2193479045, offset95},
        {"no matching after a not-yet-due cabin", driverAt(0.95, 0.0, 0.2, inf), {1 / 60.0, 0.95, false, false},
         0.95, 1.1210199456, 0, 0.2038218083, offset95},
        {"matching fades in from 400 points out", driverAt(0.9, 0.0, 0.2, offset90 + 2.75),
         {1 / 60.0, 0.9, false, false}, 0.9, 1.2129881043, 0, 0.2205432917, offset90},
        {"stopped: speed decays while progress eases", driverAt(0.5, 0.0, 0.5), {1 / 60.0, 0.8, false, true},
         0.5109078667, 2.5726442088, 0, 0.4677534925, inf},
        {"stopped: below 0.001 the wagon stands", driverAt(0.5, 0.0, 0.0009), {1 / 60.0, 0.5, false, true},
         0.5, 0, 0, 0, inf},
        {"arrived at 1: arrival rises by dt/1.4", driverAt(1.0, 0.0), {1 / 15.0, 1, true, false},
         1, 0, 1 / 21.0, 0, 0},
        {"at 1 without arrived, arrival stays 0", driverAt(1.0, 0.0), {1 / 15.0, 1, false, false}, 1, 0, 0, 0, 0},
        {"arrived drives to 1 whatever the target", driverAt(0.999, 0.0, 0.1), {1 / 15.0, 0.3, true, false},
         0.9991376966, 1.6855509285, 0, 0.0766159513, 0.0024677145},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const WagonDriver after = advance(row.before, row.frame.time, row.frame.target, row.frame.arrived,
                                          row.frame.stopped);
        EXPECT_NEAR(after.progress, row.progress, 1e-9);
        EXPECT_NEAR(after.distance, row.distance, 1e-9);
        EXPECT_NEAR(after.arrival, row.arrival, 1e-12);
        EXPECT_NEAR(after.speed, row.speed, 1e-9);
        // The frame's own time is kept even where the step was cut to 1/15 s or the clock went
        // back, so lost time is not made up later.
        EXPECT_EQ(after.lastTime, row.frame.time);
        ASSERT_TRUE(after.lastOrvelOffset);
        // Infinity minus infinity is not a number, so the infinite case is checked by kind, not by
        // tolerance.
        if (std::isinf(row.lastOffset))
            EXPECT_TRUE(std::isinf(*after.lastOrvelOffset));
        else
            EXPECT_NEAR(*after.lastOrvelOffset, row.lastOffset, 1e-9);
    }
}

TEST(WagonDriver, CabinOffsetByProgress)
{
    EXPECT_TRUE(std::isinf(WagonDriving::cabinOffset(0.0)));
    EXPECT_TRUE(std::isinf(WagonDriving::cabinOffset(0.72)));
    EXPECT_NEAR(WagonDriving::cabinOffset(0.85), 400.2993460, 1e-6);
    EXPECT_EQ(WagonDriving::cabinOffset(1.0), 0.0);
    EXPECT_EQ(WagonDriving::cabinOffset(1.2), 0.0);
}

TEST(WagonDriver, StoppedSpeedSettlesAtExactlyZero)
{
    WagonDriver driver = driverAt(0.4, 0.0, 1.0);
    double previous = driver.speed;
    int frames = 0;
    // Speed shrinks by exp(-1/15) a frame, so from 1 it drops below 0.001 at frame 104 and becomes
    // 0; without that cut-off it would still be above 0 at the limit of 1000.
    for (; driver.speed > 0.0 && frames < 1000; ++frames) {
        driver = advance(driver, (frames + 1) / 60.0, 0.6, false, true);
        ASSERT_LE(driver.speed, previous);
        previous = driver.speed;
    }
    EXPECT_EQ(driver.speed, 0.0);
    EXPECT_LT(frames, 1000);
    EXPECT_GT(driver.progress, 0.59);
}

TEST(WagonDriver, ArrivalTakesOnePointFourSeconds)
{
    WagonDriver driver(1.0);
    // The first frame has no earlier time and adds nothing, so i = 42 means 42 steps: 0.7 / 1.4 =
    // 0.5.
    for (int i = 0; i <= 42; ++i) // 0.7 s of frames at 60 a second
        driver = advance(driver, 5.0 + i / 60.0, 1.0, true, false);
    EXPECT_NEAR(driver.arrival, 0.5, 1e-9);
    for (int i = 43; i <= 100; ++i)
        driver = advance(driver, 5.0 + i / 60.0, 1.0, true, false);
    // Full after 84 steps; the further 16 show that it is held at exactly 1.
    EXPECT_EQ(driver.arrival, 1.0);
}

TEST(WagonDriver, AWholeOffloadReachesTheCabinStandingAndNeverGoesBack)
{
    // Progress reported in coarse steps, as an offload does; the wagon must brake into the cabin, not stop short.
    WagonDriver driver(0.0);
    double time = 1000.0;
    // 40 s of frames for a 30 s offload: the rest leaves room to ease to 1, brake, and run the
    // arrival, which starts only at progress 1.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        const double real = std::min(frame / (60.0 * 30.0), 1.0);
        // Rounded down to steps of 0.02, so a real 0.57 is reported as 0.56.
        const double reported = std::floor(real * 50.0) / 50.0;
        const WagonDriver before = driver;
        driver = advance(driver, time, reported, reported >= 1.0, false);
        time += 1 / 60.0;
        ASSERT_GE(driver.progress, before.progress);
        ASSERT_GE(driver.distance, before.distance);
        ASSERT_GE(driver.speed, 0.0);
        ASSERT_LE(driver.speed, 1.0);
    }
    EXPECT_EQ(driver.progress, 1.0);
    EXPECT_EQ(driver.speed, 0.0);
    EXPECT_EQ(driver.arrival, 1.0);
    EXPECT_EQ(driver.lastOrvelOffset, 0.0);
}
