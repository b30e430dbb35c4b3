/*
 * Checks the arithmetic of the progress bar and the dot stream through their static functions,
 * then draws both in a FrozenTheme and compares pixels with colours worked out from the palette.
 * Time stands still until a test calls step() or run() on the theme. Whether animating() is false
 * tells if a widget has stopped asking for frames, which matters once it is hidden, settled or has
 * nothing to show.
 */
#include "ui/theme/FlowStream.h"
#include "ui/theme/ShimmerProgressBar.h"

#include "ThemeTestSupport.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeMath.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ShimmerProgressBar, TheFillIsNothingOrAtLeastAFullCircle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double fraction, expected;
    };
    // The bar is 140 wide and 7 high. A fraction of 0.001 would give 0.14, which is raised to 7 so
    // that the rounded ends still make a circle; 1.5 is cut to the full 140. Values that aren't
    // finite count as no progress, even positive infinity.
    for (const Case c : {Case{0, 0}, Case{-0.3, 0}, Case{nan, 0}, Case{infinity, 0}, Case{-infinity, 0},
                         Case{0.001, 7}, Case{0.5, 70}, Case{1, 140}, Case{1.5, 140}})
        EXPECT_EQ(ShimmerProgressBar::fillWidth(c.fraction, 140, 7), c.expected) << c.fraction;
}

TEST(ShimmerProgressBar, TheBandIsAThirdOfTheFillWithinLimitsAndSweepsOnTheAbsoluteClock)
{
    // The share is 0.35 of the fill, held between 40 and 120: 50 gives 17.5 and is raised to 40,
    // 200 gives 70, and 400 gives 140 and is cut to 120.
    EXPECT_EQ(ShimmerProgressBar::bandWidth(50), 40);
    EXPECT_EQ(ShimmerProgressBar::bandWidth(200), 70);
    EXPECT_EQ(ShimmerProgressBar::bandWidth(400), 120);
    // Phase 0: wholly left of the fill. Phase 0.5 on a 100-point fill: the band's leading edge at 50.
    EXPECT_EQ(ShimmerProgressBar::bandOffset(0, 100), -40);
    // A sweep takes 1.6 s, so 3.2 s is the start of the third. On a fill of 100 the band is 40
    // wide and travels 180, from -40 to 140; at 0.8 s it has gone 90 and stands at 50.
    EXPECT_EQ(ShimmerProgressBar::bandOffset(3.2, 100), -40);
    EXPECT_NEAR(ShimmerProgressBar::bandOffset(0.8, 100), 50, 1e-9);
    // A thousand sweeps later the place is the same; the looser tolerance allows for the rounding
    // of a larger clock time.
    EXPECT_NEAR(ShimmerProgressBar::bandOffset(1.6 * 1000 + 0.8, 100), 50, 1e-6);
}

namespace {

class BarTest : public ::testing::Test
{
protected:
    // Call this first in a test, and once, as it makes the theme and the bar the other members
    // use. The fraction is set before the bar is shown, so the first fill appears at its full
    // width without gliding.
    void show(double fraction, bool shimmering, const DesktopAppearance &desktop = {})
    {
        theme = std::make_unique<FrozenTheme>(ThemeID::ocean, AppAppearance::light, desktop);
        host.setAutoFillBackground(true);
        bar = new ShimmerProgressBar(&host);
        bar->setFraction(fraction);
        bar->setShimmering(shimmering);
        bar->setGeometry(10, 10, 200, 7);
        theme->show(host, {220, 27});
    }
    // Takes x from the bar's left edge; 13.5 is the bar's top, 10, plus half its height of 7. A
    // new picture is taken at each call, so it shows the present state.
    QColor at(double x) { return pixelAt(snapshot(host), QPointF(10 + x, 13.5)); }

    // Declared before the host, so the theme outlives the bar that draws with it.
    std::unique_ptr<FrozenTheme> theme;
    QWidget host;
    ShimmerProgressBar *bar = nullptr;
};

} // namespace

TEST_F(BarTest, TheFillIsTheProgressGradientOverTheTrack)
{
    show(0.5, false);
    EXPECT_EQ(bar->displayedFillWidth(), 100); // shown at its width at once
    EXPECT_FALSE(theme->animating());
    const RgbList stops = ThemePalette::ocean().progress;
    // The gradient spans the fill, not the whole bar: the pixel at 50 has its centre at 50.5 of a
    // 100-wide fill, so 0.505. At 150 the fill has ended and the track shows.
    EXPECT_TRUE(colorNear(at(50), hexColor(ThemeMath::sweep(stops, 0.505)), 3));
    EXPECT_TRUE(colorNear(at(90), hexColor(ThemeMath::sweep(stops, 0.905)), 3));
    EXPECT_TRUE(colorNear(at(150), composite(SystemColors::windowBackground(false), SystemColors::primary(false, 0.09)), 1));
}

TEST_F(BarTest, ChangesGlideOverFourTenthsOfASecond)
{
    show(0.25, false);
    // The fill goes from 50 to 150. Halfway through the time it is already past 100, the halfway
    // width, so the glide slows towards its end.
    bar->setFraction(0.75);
    theme->step(0.2);
    EXPECT_GT(bar->displayedFillWidth(), 100);
    EXPECT_LT(bar->displayedFillWidth(), 150);
    theme->step(0.2);
    EXPECT_EQ(bar->displayedFillWidth(), 150);
    // A new width of the bar moves the fill too.
    bar->resize(100, 7);
    theme->run(0.5);
    EXPECT_EQ(bar->displayedFillWidth(), 75);
}

TEST_F(BarTest, TheHighlightSweepsOnlyWhileAskedVisibleAndAllowed)
{
    show(0.5, true);
    EXPECT_TRUE(bar->isSweeping());
    // Put the band's centre at the fill's middle: phase (50 + 40 − 20) / 180 of 1.6 s.
    const double phase = 70.0 / 180.0;
    // The next whole sweep at or after now, so that the step below can't go backwards. At this
    // phase the band's left edge is at -40 + 70 = 30, and with its width of 40 the centre is at
    // 50.
    const double base = std::ceil(theme->now() / 1.6) * 1.6;
    theme->step(base + phase * 1.6 - theme->now());
    const QColor plain = hexColor(ThemeMath::sweep(ThemePalette::ocean().progress, 0.505));
    EXPECT_TRUE(colorNear(at(50), composite(plain, QColor::fromRgbF(1, 1, 1, 0.45f)), 4));

    bar->hide();
    EXPECT_FALSE(bar->isSweeping());
    EXPECT_FALSE(theme->animating());
    // Showing the bar again is enough to resume the sweep; the request to shimmer was kept while
    // it was hidden.
    bar->show();
    EXPECT_TRUE(bar->isSweeping());
    bar->setShimmering(false);
    EXPECT_FALSE(theme->animating());
}

TEST_F(BarTest, ReducedMotionJumpsAndNeverShimmers)
{
    DesktopAppearance reduced;
    reduced.reducedMotion = true;
    show(0.2, true, reduced);
    EXPECT_FALSE(bar->isSweeping());
    bar->setFraction(0.9);
    // 0.9 of 200, reached with no step of the clock.
    EXPECT_EQ(bar->displayedFillWidth(), 180);
    EXPECT_FALSE(theme->animating());
}

TEST_F(BarTest, APlainThemeFillsWithTheAccentAndNeverShimmers)
{
    DesktopAppearance plain;
    // Reduced transparency is what makes the theme plain here.
    plain.reducedTransparency = true;
    show(0.5, true, plain);
    EXPECT_FALSE(bar->isSweeping());
    // Exact equality at two distant points: the fill is one flat colour, with no gradient left in
    // it.
    EXPECT_EQ(at(20), hexColor(0x1D5FC4));
    EXPECT_EQ(at(80), hexColor(0x1D5FC4));
}

TEST_F(BarTest, NoProgressShowsTheTrackOnly)
{
    show(std::numeric_limits<double>::quiet_NaN(), true);
    EXPECT_FALSE(bar->isSweeping());
    // Even the smallest fill would be a circle 7 wide and cover x = 3, so the track colour here
    // proves there is none.
    EXPECT_TRUE(colorNear(at(3), composite(SystemColors::windowBackground(false), SystemColors::primary(false, 0.09)), 1));
}

TEST(FlowStream, DotsAreEvenlySpacedAndSwellTowardsTheMiddle)
{
    const QSizeF size(32, 12);
    for (int i = 0; i < 4; ++i) {
        // At time 0 dot i of 4 has phase i / 4 and stands at that share of the width: 0, 8, 16 and
        // 24 of 32, halfway down the height.
        const FlowStream::Dot dot = FlowStream::dot(i, 4, 0, 1.1, size);
        EXPECT_DOUBLE_EQ(dot.phase, i / 4.0);
        EXPECT_DOUBLE_EQ(dot.center.x(), 8.0 * i);
        EXPECT_DOUBLE_EQ(dot.center.y(), 6.0);
    }
    const FlowStream::Dot edge = FlowStream::dot(0, 4, 0, 1.1, size);
    EXPECT_DOUBLE_EQ(edge.radius, 1.6);
    // A dot is invisible at the edge, so its jump from the right end back to the left can't be
    // seen.
    EXPECT_DOUBLE_EQ(edge.opacity, 0);
    const FlowStream::Dot middle = FlowStream::dot(2, 4, 0, 1.1, size);
    EXPECT_DOUBLE_EQ(middle.radius, 2.8);
    EXPECT_DOUBLE_EQ(middle.opacity, 1);
    // Each crosses in one period and re-enters on the left.
    EXPECT_NEAR(FlowStream::dot(0, 4, 1.1 * 0.25, 1.1, size).phase, 0.25, 1e-12);
    // Dot 3 starts at 0.75; half a period brings it to 1.25, which wraps to 0.25.
    EXPECT_NEAR(FlowStream::dot(3, 4, 1.1 * 0.5, 1.1, size).phase, 0.25, 1e-12);
}

TEST(FlowStream, DotsTakeTheGradientAtTheirPlaceOrTheAccentWhenPlain)
{
    ResolvedTheme theme{ThemePalette::twilight(), true, false, false, std::nullopt};
    EXPECT_EQ(FlowStream::dotColor(theme, 0), 0x6A3CC8u);
    EXPECT_EQ(FlowStream::dotColor(theme, 0.999), ThemeMath::sweep(ThemePalette::twilight().progress, 0.999));
    theme.isPlain = true;
    // In a plain theme the place no longer matters, and the accent is used.
    EXPECT_EQ(FlowStream::dotColor(theme, 0.5), 0xC59CF5u);
}

TEST(FlowStream, DrawsOnlyWhileShownAndWithDots)
{
    FrozenTheme theme;
    QWidget host;
    host.setAutoFillBackground(true);
    auto *stream = new FlowStream(&host);
    stream->setGeometry(0, 0, 32, 12);
    theme.show(host, {32, 12});
    EXPECT_TRUE(stream->isFlowing());
    // At a moment when dot 2 is in the middle, it is drawn there, opaque, in the gradient's middle colour.
    stream->showTime(0);
    EXPECT_TRUE(colorNear(snapshot(host).pixelColor(16, 6), hexColor(ThemeMath::sweep(ThemePalette::standard().progress, 0.5)), 3));
    stream->setDotCount(0);
    EXPECT_FALSE(stream->isFlowing());
    EXPECT_EQ(snapshot(host).pixelColor(16, 6), SystemColors::windowBackground(false));
    // A negative count and a period of zero are accepted and leave the stream still. Setting a
    // usable count and period afterwards starts it again without showing it anew.
    stream->setDotCount(-3);
    stream->setPeriod(0);
    EXPECT_FALSE(stream->isFlowing());
    stream->setDotCount(4);
    stream->setPeriod(1.1);
    EXPECT_TRUE(stream->isFlowing());
    stream->hide();
    EXPECT_FALSE(theme.animating());
}
