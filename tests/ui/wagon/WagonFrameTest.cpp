/*
 * Checks how a strip turns its input into a frame to paint: startingDriver makes the first state,
 * then each stepStrip call returns the next driver together with the frame to show. That driver
 * has to go into the following call, as it holds what lasts between frames. With reduced motion
 * the step skips the easing and sets the end state.
 */
#include "ui/wagon/WagonFrame.h"

#include <gtest/gtest.h>

TEST(WagonStripStep, AStripCreatedArrivedStartsAtTheCabinAndStillArrives)
{
    const WagonStripInput input{0.3, true, false, false};
    WagonDriver driver = startingDriver(input);
    EXPECT_EQ(driver.progress, 1.0);
    WagonStripStep step = stepStrip(driver, input, 500.0);
    EXPECT_EQ(step.frame.arrival, 0.0);
    EXPECT_EQ(step.frame.progress, 1.0);
    for (int i = 1; i <= 42; ++i)
        step = stepStrip(step.driver, input, 500.0 + i / 60.0);
    EXPECT_NEAR(step.driver.arrival, 0.5, 1e-9);
    EXPECT_NEAR(step.frame.arrival, 0.5, 1e-9); // smoothstep(0.5)
    for (int i = 43; i <= 90; ++i)
        step = stepStrip(step.driver, input, 500.0 + i / 60.0);
    EXPECT_EQ(step.frame.arrival, 1.0);
}

TEST(WagonStripStep, AStripCreatedMidOffloadShowsItsProgressAtOnce)
{
    const WagonStripInput input{0.62, false, false, false};
    const WagonStripStep step = stepStrip(startingDriver(input), input, 77.0);
    EXPECT_EQ(step.frame, (WagonFrame{0.62, 0.0, 0.0, 0.0, 77.0, true}));
}

TEST(WagonStripStep, ALowerProgressDoesNotMoveTheWagonBack)
{
    WagonStripStep step{startingDriver({0.6}), {}};
    step = stepStrip(step.driver, {0.6}, 1.0);
    step = stepStrip(step.driver, {0.3}, 1.1);
    EXPECT_EQ(step.frame.progress, 0.6);
}

TEST(WagonStripStep, FrameCarriesTheDriversStateAndSmoothedArrival)
{
    WagonDriver driver(1.0);
    driver.arrival = 0.25;
    driver.distance = 1234.5;
    driver.lastTime = 10.0;
    // The time equals lastTime, so no time passes and the stored values come through unmoved; only
    // arrival is smoothed: 3 × 0.25² - 2 × 0.25³ = 0.15625.
    const WagonStripStep step = stepStrip(driver, {1.0, true, false, false}, 10.0);
    EXPECT_EQ(step.frame, (WagonFrame{1.0, 1234.5, 0.0, 0.15625, 10.0, true}));
}

TEST(WagonStripStep, ReducedMotionSetsTheStateAtOnce)
{
    WagonDriver driver(0.2);
    driver.distance = 400.0;
    driver.speed = 0.8;
    driver.lastTime = 3.0;
    driver.lastOrvelOffset = 120.0;
    struct Row
    {
        WagonStripInput input;
        double progress, arrival;
    };
    // Progress is clamped and may fall here, from 0.2 to 0 in the third row. Arrival follows the
    // arrived flag, so 1.7 gives progress 1 with arrival 0.
    const Row rows[] = {
        {{0.5, false, false, true}, 0.5, 0.0},
        {{1.7, false, false, true}, 1.0, 0.0},
        {{-0.3, false, true, true}, 0.0, 0.0},
        {{0.4, true, false, true}, 1.0, 1.0},
    };
    for (const Row &row : rows) {
        const WagonStripStep step = stepStrip(driver, row.input, 99.0);
        WagonDriver expected = driver;
        expected.progress = row.progress;
        expected.arrival = row.arrival;
        expected.speed = 0.0;
        // Without a last time and offset, the next animated step counts as a first frame and
        // cannot jump from an old clock.
        expected.lastTime.reset();
        expected.lastOrvelOffset.reset();
        EXPECT_EQ(step.driver, expected);
        EXPECT_EQ(step.frame, (WagonFrame{row.progress, 400.0, 0.0, row.arrival, 0.0, false}));
    }
}
