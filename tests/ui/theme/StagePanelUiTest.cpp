/*
 * Checks how the stage panel, its header, the funnel arrow and the count pill look, animate and
 * speak to assistive technology. Each visual test puts widgets in a host shown through a
 * FrozenTheme, changes a state, advances the animations with step or run, and then reads either
 * the widget's progress values or pixels from a snapshot. Reduced motion and high contrast are
 * passed in as desktop settings, or switched on partway through a test.
 */
#include "ui/theme/CountPill.h"
#include "ui/theme/FlowStream.h"
#include "ui/theme/FunnelArrow.h"
#include "ui/theme/StagePanel.h"

#include "ThemeTestSupport.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeMath.h"

#include <gtest/gtest.h>

#include <QAccessible>

namespace {

DesktopAppearance reducedMotion()
{
    DesktopAppearance desktop;
    desktop.reducedMotion = true;
    return desktop;
}

DesktopAppearance highContrast()
{
    DesktopAppearance desktop;
    desktop.highContrast = true;
    return desktop;
}

// Hosts one light-scheme panel on an opaque window background. A test has to call show() before
// anything else, because the theme and panel do not exist until then.
class PanelTest : public ::testing::Test
{
protected:
    void show(StageState state, const DesktopAppearance &desktop = {})
    {
        theme = std::make_unique<FrozenTheme>(ThemeID::standard, AppAppearance::light, desktop);
        host.setAutoFillBackground(true);
        // The host owns the panel as its Qt parent, so the raw pointer needs no delete.
        panel = new StagePanel(2, QStringLiteral("Media"), state, &host);
        panel->setGeometry(10, 10, 240, 180);
        theme->show(host, {260, 200});
    }
    // Takes a point in the panel's own coordinates and shifts it by the panel's position in the
    // host. Each call takes a new snapshot, so it sees the state after the latest step.
    QColor at(QPointF point) { return pixelAt(snapshot(host), point + QPointF(panel->pos())); }
    QColor panelFill() const
    {
        // The material is translucent, so the expected fill is its colour blended over the light
        // window background.
        return composite(SystemColors::windowBackground(false), SystemColors::material(false));
    }

    // Declared before the host so that it is destroyed after it: members go in reverse order, and
    // the panel dies with the host while the theme still exists.
    std::unique_ptr<FrozenTheme> theme;
    QWidget host;
    StagePanel *panel = nullptr;
};

} // namespace

TEST_F(PanelTest, APanelFirstShownActiveLightsAtOnceWithoutAPulseAndPulsesWhenItTurnsActiveAgain)
{
    show(StageState::active);
    EXPECT_EQ(panel->activeAmount(), 1.0);
    // Being created active is not a change of state, so it counts no activation and starts no
    // animation.
    EXPECT_EQ(panel->activations(), 0);
    EXPECT_FALSE(theme->animating());

    panel->setState(StageState::done);
    // Half of the 0.35-second ease, so the amount must be strictly between its ends.
    theme->step(0.175);
    EXPECT_GT(panel->activeAmount(), 0.0);
    EXPECT_LT(panel->activeAmount(), 1.0);
    theme->run(0.4);
    EXPECT_EQ(panel->activeAmount(), 0.0);
    // Leaving the active state fades the lighting but does not count as an activation.
    EXPECT_EQ(panel->activations(), 0);

    panel->setState(StageState::active);
    EXPECT_EQ(panel->activations(), 1);
    double peak = 1.0;
    // Ninety frames of a sixtieth make 1.5 seconds, long enough for the pulse to rise and settle;
    // the peak is collected on the way since the final scale is 1 again.
    for (int i = 0; i < 90; ++i) {
        theme->step(1.0 / 60.0);
        peak = std::max(peak, panel->pulseScale());
    }
    EXPECT_GT(peak, 1.012);
    EXPECT_LT(peak, 1.03);
    EXPECT_EQ(panel->pulseScale(), 1.0);
    EXPECT_EQ(panel->activeAmount(), 1.0);
    EXPECT_FALSE(theme->animating());
}

// The pulse scales the whole panel about its centre, its content with it: at the peak the content's trailing edge has
// moved out over the panel's fill, and it is back in its place once the pulse has settled.
TEST_F(PanelTest, ThePulseScalesTheContentWithThePanel)
{
    // Starts in a state other than active, because only a later change to active sets off the
    // pulse.
    show(StageState::done);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::red);
    content->setPalette(palette);
    panel->setContent(content);
    // Delivers pending layout requests now, so that the content has its final geometry before it
    // is read.
    QCoreApplication::sendPostedEvents();
    theme->run(0.5);
    // QRect::right() is left + width - 1, so the true edge lies at right() + 1 and the sample
    // point at right() + 1.5 is half a point outside it.
    const QRect place = content->geometry();
    // The movement at the edge grows with its distance from the centre: at a scale of 1.012, an
    // edge 50 points out moves 0.6 points. Narrow content would hardly reach the sampled column.
    ASSERT_GT(place.width(), 100);
    // The first column of the panel's fill beyond the content's trailing edge, halfway down.
    const QPointF beyond(place.right() + 1.5, place.center().y());
    const auto isContent = [](const QColor &c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; };
    // The point must show the panel's fill at rest, or finding red there later would prove
    // nothing.
    ASSERT_FALSE(isContent(at(beyond)));

    panel->setState(StageState::active);
    double peak = 1.0;
    bool covered = false;
    for (int i = 0; i < 90; ++i) {
        theme->step(1.0 / 60.0);
        peak = std::max(peak, panel->drawnScale());
        // Remembered once true, because the content covers the point only around the peak and
        // withdraws again.
        covered = covered || isContent(at(beyond));
    }
    EXPECT_GT(peak, 1.012);
    EXPECT_TRUE(covered) << "the content did not grow with the panel";
    EXPECT_EQ(panel->drawnScale(), 1.0);
    EXPECT_FALSE(isContent(at(beyond)));
    // The pulse is a matter of drawing only; the widget's geometry must not change with it.
    EXPECT_EQ(content->geometry(), place) << "the layout stays put";
}

TEST_F(PanelTest, WithReducedMotionStatesChangeAtOnceAndNothingPulses)
{
    show(StageState::pending, reducedMotion());
    panel->setState(StageState::active);
    EXPECT_EQ(panel->activeAmount(), 1.0);
    // The change to active would count as an activation with motion on; here it is not counted at
    // all.
    EXPECT_EQ(panel->activations(), 0);
    EXPECT_EQ(panel->pulseScale(), 1.0);
    EXPECT_EQ(panel->header()->transition(), 1.0);
    EXPECT_FALSE(theme->animating());
}

TEST_F(PanelTest, TheRestingBorderIsTheSeparatorOnTheFrostedFill)
{
    show(StageState::pending);
    const QRectF frame = panel->frameRect();
    EXPECT_TRUE(colorNear(at({frame.center().x(), frame.center().y() + 40}), panelFill(), 1));
    // Half a point inside the left edge is the middle of a one-point line. The translucent
    // separator is blended over the panel's fill, not over the bare window.
    EXPECT_TRUE(colorNear(at({frame.left() + 0.5, frame.center().y()}),
                          composite(panelFill(), SystemColors::separator(false)), 2));
    // No glow outside.
    EXPECT_EQ(at({frame.left() - 3, frame.center().y()}), SystemColors::windowBackground(false));
}

TEST_F(PanelTest, TheActiveBorderIsTheProgressGradientWithAGlow)
{
    show(StageState::active);
    const QRectF frame = panel->frameRect();
    // On the left edge, halfway down, the top-leading to bottom-trailing gradient is at about a quarter.
    const QColor border = at({frame.left() + 0.75, frame.center().y()});
    // Checked as a range because the gradient's colour depends on the exact position; mostly blue
    // with little red is enough to tell it from the grey separator.
    EXPECT_GT(border.blue(), 200);
    EXPECT_LT(border.red(), 120);
    EXPECT_NE(at({frame.left() - 3, frame.center().y()}), SystemColors::windowBackground(false));
}

TEST_F(PanelTest, APlainActivePanelHasATwoPointAccentLineAndNoGlow)
{
    show(StageState::active, highContrast());
    const QRectF frame = panel->frameRect();
    const QColor accent = hexColor(0x004FA6); // the light Default accent under increased contrast
    // Samples at 0.5 and 1.5 points are the centres of the first two columns, so an exact match on
    // both shows a solid line at least two points wide.
    EXPECT_EQ(at({frame.left() + 0.5, frame.center().y()}), accent);
    EXPECT_EQ(at({frame.left() + 1.5, frame.center().y()}), accent);
    EXPECT_EQ(at({frame.left() - 3, frame.center().y()}), SystemColors::windowBackground(false));
}

TEST(StageHeader, SpeaksItsStepAsOneHeading)
{
    StageHeader header(3, QStringLiteral("Destination"), StageState::pending);
    // The name joins number, title and state, and must be rebuilt on each setState, even for a
    // header that was never shown.
    EXPECT_EQ(header.accessibleName(), QStringLiteral("Step 3, Destination, not started"));
    header.setState(StageState::active);
    EXPECT_EQ(header.accessibleName(), QStringLiteral("Step 3, Destination, needs your attention"));
    header.setState(StageState::done);
    EXPECT_EQ(header.accessibleName(), QStringLiteral("Step 3, Destination, complete"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&header);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    // Without children, a screen reader meets one heading instead of separate badge and title
    // elements.
    EXPECT_EQ(accessible->childCount(), 0);
}

TEST(StageHeader, BadgesShowTheStateInEveryTheme)
{
    for (const DesktopAppearance &desktop : {DesktopAppearance(), highContrast()}) {
        FrozenTheme theme(ThemeID::ember, AppAppearance::dark, desktop);
        QWidget host;
        host.setAutoFillBackground(true);
        auto *done = new StageHeader(1, QStringLiteral("Card"), StageState::done, &host);
        auto *pending = new StageHeader(3, QStringLiteral("Destination"), StageState::pending, &host);
        auto *active = new StageHeader(2, QStringLiteral("Media"), StageState::active, &host);
        // The rows start at y = 0, 30 and 60, so the pixel checks below add 30 or 60 to a badge's
        // own coordinates.
        done->setGeometry(0, 0, 200, 22);
        pending->setGeometry(0, 30, 200, 22);
        active->setGeometry(0, 60, 200, 22);
        theme.show(host, {200, 90});
        const QImage image = snapshot(host);
        // A done badge is green with a white check mark whatever the theme.
        EXPECT_EQ(image.pixelColor(11, 3), SystemColors::green(true));
        // Counts near-white pixels in the middle 14 by 14 of the badge. A small minimum is enough
        // to show that a check mark is there without fixing its shape.
        int white = 0;
        for (int x = 4; x < 18; ++x)
            for (int y = 4; y < 18; ++y)
                white += image.pixelColor(x, y).lightness() > 240;
        EXPECT_GT(white, 6);
        // A pending badge is a faint circle; an active one plain is the solid accent.
        EXPECT_TRUE(colorNear(image.pixelColor(4, 41),
                              composite(SystemColors::windowBackground(true),
                                        QColor::fromRgbF(1, 1, 1, SystemColors::secondary(true).alphaF() * 0.15f)),
                              2));
        // High contrast makes the badge plain, so the exact accent is expected. Otherwise the
        // position along the diagonal of a 22-point square is (4.5 + 11.5) / (22 + 22) = 0.364.
        if (desktop.highContrast)
            EXPECT_EQ(image.pixelColor(4, 71), hexColor(0xFFC79A));
        else
            // Across the badge from its top-leading corner, (4.5, 11.5) lies 0.364 along the progress gradient.
            EXPECT_TRUE(colorNear(image.pixelColor(4, 71),
                                  hexColor(ThemeMath::sweep(ThemePalette::ember().progressDark, 0.364)), 3));
    }
}

namespace {

// How wide the glyph on a header's badge is drawn: the columns of the badge holding a pixel clearly lighter than the
// circle under it, which is read at the badge's top, above any glyph.
int glyphWidth(const QImage &image)
{
    // The smallest channel separates white from a saturated colour: white has 255 there, while a
    // strong green has little red or blue however bright it looks.
    const auto least = [](const QColor &c) { return std::min({c.red(), c.green(), c.blue()}); };
    const int circle = least(image.pixelColor(StageHeader::badgeSize / 2, 2));
    // Starts with first beyond last, so a badge with no glyph pixel can be recognised and gives 0.
    // The corners outside the circle are scanned as well, so the window behind must not be much
    // lighter than the circle.
    int first = StageHeader::badgeSize, last = -1;
    for (int x = 0; x < StageHeader::badgeSize; ++x)
        for (int y = 3; y < StageHeader::badgeSize - 1; ++y)
            if (least(image.pixelColor(x, y)) > circle + 30) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // Both end columns count: a glyph from column 6 to column 15 is 10 wide.
    return last < first ? 0 : last - first + 1;
}

} // namespace

// A stage that is done shows a check on its badge that grows from its centre while it fades in, over the state's
// 0.35-second ease; with reduced motion it is there at once.
TEST(StageHeader, TheCheckGrowsInFromTheBadgesCentreUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::dark, withMotion(reduced));
        QWidget host;
        host.setAutoFillBackground(true);
        // A header that is done from the start serves as the reference for the full-size check, so
        // no pixel width has to be written down.
        auto *done = new StageHeader(1, QStringLiteral("Card"), StageState::done, &host);
        auto *header = new StageHeader(1, QStringLiteral("Card"), StageState::pending, &host);
        done->setGeometry(0, 0, 200, 22);
        header->setGeometry(0, 30, 200, 22);
        theme.show(host, {200, 52});
        // Cutting out the header's rectangle puts its badge at the top left, where glyphWidth
        // expects it.
        const auto drawn = [&host](const StageHeader *h) { return glyphWidth(snapshot(host).copy(h->geometry())); };
        const int full = drawn(done);
        ASSERT_GT(full, 9);

        header->setState(StageState::done);
        if (reduced) {
            EXPECT_EQ(header->transition(), 1.0);
            EXPECT_EQ(drawn(header), full);
            EXPECT_FALSE(theme.animating());
            continue;
        }
        int halfway = -1, previous = 0;
        // 24 frames are 0.4 seconds, just past the 0.35-second ease, so the transition is complete
        // after the loop.
        for (int frame = 0; frame < 24; ++frame) {
            theme.step(1.0 / 60.0);
            const double t = header->transition();
            const int width = drawn(header);
            // Keeps the width of the first frame at or past 0.45 only; the -1 marks that no such
            // frame has come yet.
            if (halfway < 0 && t >= 0.45)
                halfway = width;
            // Growth is compared only past 0.3 of the transition, and a loss of one column between
            // frames is tolerated for rounding.
            if (t > 0.3) {
                EXPECT_GE(width, previous - 1) << "it shrank at " << t;
                previous = width;
            }
        }
        // Fails both when no frame reached the halfway mark (-1) and when that frame showed no
        // glyph (0).
        EXPECT_GT(halfway, 0) << "the check does not show halfway";
        // A check that merely faded in at a fixed size would be near full width here; with a full
        // width of 12 it must stay under 9.
        EXPECT_LT(halfway, full * 0.75) << "the check came at its full size";
        EXPECT_EQ(header->transition(), 1.0);
        EXPECT_EQ(drawn(header), full);
    }
}

namespace {

// The pixel closest to `color`, and how far it is.
int nearestDistance(const QImage &image, const QColor &color)
{
    // The distance is the sum of three channel differences, at most 765, so 1000 is above any real
    // result and is what an empty image returns.
    int best = 1000;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::min(best, std::abs(c.red() - color.red()) + std::abs(c.green() - color.green())
                                      + std::abs(c.blue() - color.blue()));
        }
    return best;
}

} // namespace

TEST(FunnelArrow, ALitChevronTakesTheAccentAndAnUnlitOneTheTertiaryColour)
{
    FrozenTheme theme(ThemeID::forest, AppAppearance::light);
    QWidget host;
    host.setAutoFillBackground(true);
    auto *arrow = new FunnelArrow(true, false, &host);
    arrow->setGeometry(0, 0, FunnelArrow::columnWidth, 60);
    theme.show(host, {28, 60});
    // Looks for the nearest pixel rather than a fixed one, since a thin slanted stroke is
    // antialiased and may hold no exact accent pixel.
    EXPECT_LT(nearestDistance(snapshot(*arrow), hexColor(0x1E7A45)), 12);
    arrow->setLit(false);
    theme.step(0.15);
    // The chevron fades instead of switching: at 0.15 seconds it is still partly lit, and 0.3
    // seconds later it is fully unlit.
    EXPECT_GT(arrow->litAmount(), 0.0);
    theme.run(0.3);
    EXPECT_EQ(arrow->litAmount(), 0.0);
    // Both directions are checked: the accent must be gone from the whole arrow, and the tertiary
    // colour must have taken its place.
    EXPECT_GT(nearestDistance(snapshot(*arrow), hexColor(0x1E7A45)), 60);
    EXPECT_LT(nearestDistance(snapshot(*arrow), composite(SystemColors::windowBackground(false),
                                                          SystemColors::tertiary(false))),
              12);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(arrow);
    ASSERT_NE(accessible, nullptr);
    // The arrow is decoration, so it reports itself as invisible to assistive technology although
    // it is on screen.
    EXPECT_TRUE(accessible->state().invisible);
}

TEST(FunnelArrow, TheFlowFadesInOverTheChevronAndNeverShowsWithReducedMotion)
{
    FrozenTheme theme;
    QWidget host;
    auto *arrow = new FunnelArrow(true, false, &host);
    arrow->setGeometry(0, 0, FunnelArrow::columnWidth, 60);
    theme.show(host, {28, 60});
    EXPECT_FALSE(arrow->stream()->isVisible());
    EXPECT_FALSE(theme.animating());

    arrow->setFlowing(true);
    theme.run(0.35);
    EXPECT_EQ(arrow->flowAmount(), 1.0);
    EXPECT_TRUE(arrow->stream()->isVisible());
    EXPECT_TRUE(arrow->stream()->isFlowing());
    EXPECT_EQ(arrow->stream()->size(), FunnelArrow::streamSize);
    EXPECT_EQ(arrow->stream()->dotCount(), 4);
    EXPECT_EQ(arrow->stream()->period(), 1.1);

    DesktopAppearance reduced;
    reduced.reducedMotion = true;
    // Turning reduced motion on while the stream runs must hide it at once, with no fade left to
    // animate.
    theme.environment->setDesktop(reduced);
    EXPECT_FALSE(arrow->flowShows());
    EXPECT_EQ(arrow->flowAmount(), 0.0);
    EXPECT_FALSE(arrow->stream()->isVisible());
    EXPECT_FALSE(theme.animating());
    // Turned off and on again so that a fresh request to flow is made under reduced motion; it
    // must not bring the stream back.
    arrow->setFlowing(false);
    arrow->setFlowing(true);
    EXPECT_FALSE(arrow->stream()->isVisible());
}

TEST(CountPill, FollowsTheAccentUnlessTintedAndRollsItsText)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light);
    QWidget host;
    host.setAutoFillBackground(true);
    auto *pill = new CountPill(QStringLiteral("12"), QStringLiteral("film"), std::nullopt, &host);
    auto *tinted = new CountPill(QStringLiteral("3"), QStringLiteral("waveform"), QColor(0x34, 0xC7, 0x59), &host);
    // No layout manages the host, so each pill is given its preferred size by hand.
    pill->resize(pill->sizeHint());
    tinted->move(0, 30);
    tinted->resize(tinted->sizeHint());
    theme.show(host, {120, 60});
    // Samples three pixels in from the trailing edge at half height, to read the pill's fill
    // rather than its icon or text.
    const auto fill = [&](QWidget *widget) { return snapshot(*widget).pixelColor(widget->width() - 3, widget->height() / 2); };
    const QColor background = SystemColors::windowBackground(false);
    EXPECT_TRUE(colorNear(fill(pill), composite(background, hexColor(0x007AFF, 0.14)), 2));
    // An explicit tint replaces the accent but is laid on at the same 0.14 opacity.
    EXPECT_TRUE(colorNear(fill(tinted), composite(background, QColor::fromRgbF(0x34 / 255.0f, 0xC7 / 255.0f, 0x59 / 255.0f, 0.14f)), 2));

    theme.environment->setThemeID(ThemeID::ember);
    // Changing the theme must recolour an existing untinted pill without setting anything on the
    // pill itself.
    EXPECT_TRUE(colorNear(fill(pill), composite(background, hexColor(0xB8380F, 0.14)), 2));
    EXPECT_EQ(pill->pillColor(), hexColor(0xB8380F));

    pill->setText(QStringLiteral("13"));
    // The accessible name has the new text straight away, while the drawn figure is still rolling.
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("13"));
    theme.step(0.1);
    EXPECT_LT(pill->roll(), 1.0);
    theme.run(1.0);
    EXPECT_EQ(pill->roll(), 1.0);

    DesktopAppearance reduced;
    reduced.reducedMotion = true;
    theme.environment->setDesktop(reduced);
    pill->setText(QStringLiteral("14"));
    // With reduced motion, the roll is complete as soon as the text is set, without a step of the
    // animation.
    EXPECT_EQ(pill->roll(), 1.0);
}
