/*
 * Checks the easing curves and springs, the values that move along them and the ticker that drives
 * them. In most tests a FakeMotionContext moves its clock and ticks once per step, and the ticker
 * passes that frame to whatever is subscribed: a MotionValue, a FrameLoop or a PressSettle. The
 * ticker counts as running while it has something to serve, so isRunning() also shows whether a
 * finished motion has let go. The FrameTicker test is the exception: it uses the system clock and
 * waits for real frames.
 */
#include "ui/theme/Easing.h"
#include "ui/theme/FrameLoop.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/PressSettle.h"

#include "FakeMotionContext.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

TEST(Easing, TimedCurvesRunFromZeroToOneAndEaseOutSlowsAtTheEnd)
{
    for (auto curve : {&Easing::easeOut, &Easing::easeInOut}) {
        EXPECT_DOUBLE_EQ(curve(0), 0);
        EXPECT_DOUBLE_EQ(curve(1), 1);
        // Input outside 0 to 1 is held to the ends, so a frame that comes after the end of a
        // motion still gives 1 and not something beyond it.
        EXPECT_DOUBLE_EQ(curve(-0.5), 0);
        EXPECT_DOUBLE_EQ(curve(7), 1);
        double previous = 0;
        for (int i = 1; i <= 100; ++i) {
            const double value = curve(i / 100.0);
            EXPECT_GE(value, previous);
            previous = value;
        }
    }
    // Ease-out covers most of the way early; ease-in-out is symmetric about the middle.
    EXPECT_GT(Easing::easeOut(0.5), 0.65);
    EXPECT_NEAR(Easing::easeInOut(0.5), 0.5, 1e-6);
    EXPECT_NEAR(Easing::easeInOut(0.2) + Easing::easeInOut(0.8), 1.0, 1e-6);
    // The first twentieth of the curve covers more ground than the last, which is what slowing at
    // the end means.
    EXPECT_GT(Easing::easeOut(0.05) - Easing::easeOut(0), Easing::easeOut(1) - Easing::easeOut(0.95));
}

TEST(Easing, SpringsSettleAndOvershootOnlyWhenUnderdamped)
{
    // The second number is the damping: below 1 the spring swings past its target, at 1 it just
    // doesn't, and the 1.4 further down is above that.
    const Spring bouncy{0.35, 0.55};
    const Spring critical{0.35, 1.0};
    double lowest = 1;
    // Displacement is the distance still to go, 1 at the start and 0 on the target, so a negative
    // value means the spring has gone past.
    for (double t = 0; t < bouncy.settlingTime(); t += 0.005)
        lowest = std::min(lowest, bouncy.displacement(1, 0, t));
    EXPECT_LT(lowest, -0.05); // it passes the target
    // The settling time is when a motion may be ended: less than 0.002 of the distance is left, so
    // the final jump to the target is tiny.
    EXPECT_LT(std::abs(bouncy.displacement(1, 0, bouncy.settlingTime())), 0.002);
    for (double t = 0; t < 2; t += 0.005)
        EXPECT_GE(critical.displacement(1, 0, t), -1e-9);
    // Velocity is the derivative of displacement.
    const double h = 1e-6;
    // Compares with the slope measured between two points, h before and h after t. The arguments 1
    // and 2 are the starting displacement and velocity, so a start that is already moving is
    // covered too.
    for (double t : {0.02, 0.1, 0.3})
        EXPECT_NEAR(bouncy.velocity(1, 2, t), (bouncy.displacement(1, 2, t + h) - bouncy.displacement(1, 2, t - h)) / (2 * h),
                    1e-4);
    EXPECT_NEAR(Spring({0.35, 1.4}).velocity(1, 0, 0.1),
                (Spring({0.35, 1.4}).displacement(1, 0, 0.1 + h) - Spring({0.35, 1.4}).displacement(1, 0, 0.1 - h)) / (2 * h),
                1e-4);
}

TEST(MotionValue, AnimatesAlongItsCurveAndArrivesExactly)
{
    FakeMotionContext context;
    int changes = 0;
    bool done = false;
    MotionValue value(context, [&] { ++changes; }, 0);
    // Lasts 0.4 s after a delay of 0.1 s. The steps bring the time to 0.1, the end of the delay,
    // then to 0.3, which is 0.2 of 0.4 and so half the curve, then to 0.6, past the end at 0.5.
    value.animate(10, MotionCurve::easeOut(0.4, 0.1), [&] { done = true; });
    EXPECT_TRUE(context.ticker()->isRunning());
    context.step(0.1);
    EXPECT_EQ(value.value(), 0); // still waiting out its delay
    context.step(0.2);
    EXPECT_NEAR(value.value(), 10 * Easing::easeOut(0.5), 1e-9);
    context.step(0.3);
    EXPECT_EQ(value.value(), 10);
    EXPECT_TRUE(done);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_FALSE(context.ticker()->isRunning()); // nothing animates, nothing ticks
    EXPECT_GT(changes, 1);
}

TEST(MotionValue, ReducedMotionLandsOnTheTargetAtOnceButFadesStillRun)
{
    FakeMotionContext context;
    context.reduced = true;
    bool done = false;
    MotionValue value(context, {}, 0);
    // The value lands and the completion runs inside this call, with no step in between, so a
    // caller must be ready for its completion before animate() returns.
    value.animate(1, MotionCurve::springy(0.3, 0.6), [&] { done = true; });
    EXPECT_EQ(value.value(), 1);
    EXPECT_TRUE(done);
    EXPECT_FALSE(context.ticker()->isRunning());

    value.fade(0, MotionCurve::easeOut(0.1));
    EXPECT_TRUE(value.isAnimating());
    context.step(0.05);
    EXPECT_GT(value.value(), 0);
    EXPECT_LT(value.value(), 1);
}

TEST(MotionValue, FinishingEverythingJumpsToTheEnd)
{
    FakeMotionContext context;
    MotionValue a(context, {}, 0), b(context, {}, 5);
    bool aDone = false;
    a.animate(1, MotionCurve::easeOut(10), [&] { aDone = true; });
    b.animate(2, MotionCurve::springy(0.5, 0.8));
    context.step(0.1);
    // Only 0.1 s has gone by, so both values are still on their way. This puts them on their
    // targets, runs the completion and leaves the ticker with nothing to do.
    context.ticker()->finishAll();
    EXPECT_EQ(a.value(), 1);
    EXPECT_EQ(b.value(), 2);
    EXPECT_TRUE(aDone);
    EXPECT_FALSE(context.ticker()->isRunning());
}

TEST(MotionValue, ASpringTakesOverTheVelocityOfTheMotionItInterrupts)
{
    FakeMotionContext context;
    MotionValue value(context, {}, 0);
    value.animate(1, MotionCurve::springy(0.25, 0.7));
    context.step(0.05);
    const double before = value.value();
    ASSERT_GT(before, 0);
    // Turns back while the value is still rising. A spring that started from rest here could only
    // fall, and the check after the next step would fail.
    value.animate(0, MotionCurve::springy(0.25, 0.7));
    context.step(0.01);
    // Still carried upwards for a moment before turning back.
    EXPECT_GT(value.value(), before);
    context.run(1.0);
    EXPECT_EQ(value.value(), 0);
}

TEST(MotionValue, SetEndsAnAnimationWithoutItsCompletion)
{
    FakeMotionContext context;
    MotionValue value(context, {}, 0);
    bool done = false;
    value.animate(1, MotionCurve::easeOut(1), [&] { done = true; });
    value.set(0.5);
    // Runs well past the 1 s that the animation would have taken, so a leftover frame or a late
    // completion would show.
    context.run(2);
    EXPECT_EQ(value.value(), 0.5);
    EXPECT_FALSE(done);
}

TEST(FrameLoop, ReceivesFramesOnlyWhileRunningAndShowsTheClockTime)
{
    FakeMotionContext context;
    int frames = 0;
    bool finished = false;
    FrameLoop loop(context, [&] { ++frames; }, [&] { finished = true; });
    context.step(0.1);
    EXPECT_EQ(frames, 0);
    loop.setRunning(true);
    EXPECT_TRUE(context.ticker()->isRunning());
    // One long step gives one frame: frames that might have fallen within it are not made up for.
    context.step(0.5);
    EXPECT_EQ(frames, 1);
    // The loop's time is the clock's own, 1000.6 here after the two steps from 1000, not the time
    // since it was started.
    EXPECT_DOUBLE_EQ(loop.time(), context.clock.now());
    context.ticker()->finishAll();
    EXPECT_TRUE(finished);
    loop.setRunning(false);
    EXPECT_FALSE(context.ticker()->isRunning());
    context.step(0.5);
    EXPECT_EQ(frames, 1);
}

TEST(FrameTicker, AnAutomaticTickerTimesItselfOnlyWhileSomethingAnimates)
{
    SystemFrameClock clock;
    FrameTicker ticker(clock, FrameTicker::Mode::automatic);
    struct Counter final : FrameClient
    {
        int frames = 0;
        void frame(double) override { ++frames; }
        void finishNow() override {}
    } counter;
    EXPECT_FALSE(ticker.isRunning());
    ticker.subscribe(&counter);
    EXPECT_TRUE(ticker.isRunning());
    ASSERT_TRUE(waitUntil([&] { return counter.frames >= 2; }));
    // The ticker was given a pointer to a local that is destroyed before it, so the client has to
    // be taken off first. The same goes for the second counter.
    ticker.unsubscribe(&counter);
    EXPECT_FALSE(ticker.isRunning());
    // Kept for comparison after the other client has had its frames; the counter that left must
    // still stand at this number.
    const int frames = counter.frames;
    // Frames go on for another client, and never to the one that left.
    Counter other;
    ticker.subscribe(&other);
    ASSERT_TRUE(waitUntil([&] { return other.frames >= 3; }));
    ticker.unsubscribe(&other);
    EXPECT_EQ(counter.frames, frames);
    // The reference clock counts from 2001.
    EXPECT_GT(clock.now(), 7e8);
}

TEST(PressSettle, TakesNoPressForHalfASecondAfterEachChangeAndSaysOnceWhenItMay)
{
    FakeMotionContext context;
    context.reduced = true; // not motion: it lasts all the same
    int settled = 0;
    PressSettle settle(context, [&] { ++settled; });
    EXPECT_TRUE(settle.isSettled());

    settle.changed();
    EXPECT_FALSE(settle.isSettled());
    context.step(0.25);
    settle.changed(); // a second change starts the moment again
    // This is 0.625 s after the first change but 0.375 s after the second, so it is too early; the
    // next 0.125 s makes exactly 0.5. These fractions are exact in binary, so no rounding blurs
    // the limit.
    context.step(0.375);
    EXPECT_FALSE(settle.isSettled());
    EXPECT_EQ(settled, 0);
    context.step(0.125);
    EXPECT_TRUE(settle.isSettled());
    // Two changes, but one call, since the second change replaced the first one's wait.
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(context.ticker()->isRunning()) << "no frames once settled";
    context.step(1);
    EXPECT_EQ(settled, 1);
}
