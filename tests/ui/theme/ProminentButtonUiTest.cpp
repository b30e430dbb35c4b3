/*
 * Checks the theme's prominent button and its swatches by drawing them in a FrozenTheme and
 * reading the pixels back. The expected colours are worked out from the palette, either along its
 * gradient or by laying a translucent colour over a known one. Each fixture's show() builds the
 * theme, the host and the widget and must come before at(), which takes a point in the widget's
 * own coordinates and a fresh picture each time. Press and badge animations advance when a test
 * steps the theme's clock.
 */
#include "ui/theme/ThemeProminentButton.h"
#include "ui/theme/ThemeSwatch.h"

#include "ThemeTestSupport.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeMath.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reduced transparency is the setting that makes the theme plain, so the button gets a solid fill
// instead of the gradient.
DesktopAppearance plainDesktop()
{
    DesktopAppearance desktop;
    desktop.reducedTransparency = true;
    return desktop;
}

class ButtonTest : public ::testing::Test
{
protected:
    // The button is 120 by 30 at (20, 20) in a host of 160 by 80, which leaves bare window around
    // it for the glow to show on.
    void show(const DesktopAppearance &desktop = {})
    {
        theme = std::make_unique<FrozenTheme>(ThemeID::standard, AppAppearance::light, desktop);
        host.setAutoFillBackground(true);
        button = new ThemeProminentButton(QStringLiteral("Go"), &host);
        button->setFixedSize(120, 30);
        button->move(20, 20);
        theme->show(host, {160, 80});
    }

    QColor at(QPointF point) { return pixelAt(snapshot(host), point + QPointF(button->pos())); }
    // A point on the button's fill, a tenth of the way across and clear of the label and the border.
    QPointF fillPoint() const
    {
        const QRectF shape = button->shapeRect();
        return {shape.left() + 0.1 * shape.width(), shape.center().y()};
    }
    // The colour the gradient should have at a pixel. Half a point is added to reach the pixel's
    // centre: on a shape 120 wide starting at 0, the point 12 gives 12.5 / 120, about 0.104 of the
    // way.
    QColor gradientAt(QPointF point) const
    {
        const QRectF shape = button->shapeRect();
        return hexColor(ThemeMath::sweep(ThemePalette::standard().button, (point.x() + 0.5 - shape.left()) / shape.width()));
    }
    QColor background() const { return SystemColors::windowBackground(false); }

    std::unique_ptr<FrozenTheme> theme;
    QWidget host;
    ThemeProminentButton *button = nullptr;
};

} // namespace

TEST(ThemeProminentButton, LargeButtonsAreRoomierThanEveryOtherSize)
{
    using Size = ThemeProminentButton::ControlSize;
    const auto large = ThemeProminentButton::metrics(Size::large);
    EXPECT_EQ(large.cornerRadius, 8);
    EXPECT_EQ(large.horizontalMargin, 14);
    EXPECT_EQ(large.verticalMargin, 6);
    EXPECT_EQ(large.minimumHeight, 30);
    EXPECT_EQ(large.font.pixelSize(), 13);
    EXPECT_EQ(large.font.weight(), QFont::DemiBold);
    // The extra large size belongs with the small ones here: large is the one size with the
    // roomier measures.
    for (Size size : {Size::mini, Size::small, Size::regular, Size::extraLarge}) {
        const auto other = ThemeProminentButton::metrics(size);
        EXPECT_EQ(other.cornerRadius, 6);
        EXPECT_EQ(other.horizontalMargin, 10);
        EXPECT_EQ(other.verticalMargin, 3);
        EXPECT_EQ(other.minimumHeight, 22);
        EXPECT_EQ(other.font.pixelSize(), 12);
    }
}

TEST_F(ButtonTest, AnEnabledButtonIsFilledWithTheButtonGradientAndGlows)
{
    show();
    const QPointF point = fillPoint();
    EXPECT_TRUE(colorNear(at(point), gradientAt(point), 3));
    // The mirror of the first point, nine tenths of the way across. Matching at both ends shows
    // that the gradient runs over the whole shape and isn't one colour.
    const QPointF right(button->shapeRect().right() - 0.1 * button->shapeRect().width(), point.y());
    EXPECT_TRUE(colorNear(at(right), gradientAt(right), 3));
    // The glow shows just under the button.
    const QPointF below(button->shapeRect().center().x(), button->shapeRect().bottom() + 1.5);
    EXPECT_FALSE(colorNear(at(below), background(), 4));
}

TEST_F(ButtonTest, HoverAddsASheenAndPressingDarkensInsteadOver012Seconds)
{
    show();
    const QPointF point = fillPoint();
    // The colour before any pointer event. Both the hover and the pressed colour below are worked
    // out from this one.
    const QColor rest = at(point);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(button, &enter);
    // The sheen, white at 0.07, is there at once, without a step of the clock.
    EXPECT_TRUE(colorNear(at(point), composite(rest, QColor::fromRgbF(1, 1, 1, 0.07f)), 2));

    QTest::mousePress(button, Qt::LeftButton, {}, button->shapeRect().center().toPoint());
    // Half of the 0.12 s, so the amount is on its way; the next step brings the total to 0.13 s,
    // past the end, where it must be exactly 1.
    theme->step(0.06);
    EXPECT_GT(button->pressAmount(), 0.3);
    EXPECT_LT(button->pressAmount(), 1.0);
    theme->step(0.07);
    EXPECT_EQ(button->pressAmount(), 1.0);
    // The pointer is still over the button, yet the black at 0.16 lies on the resting colour and
    // not on the hover colour: pressing replaces the sheen.
    EXPECT_TRUE(colorNear(at(point), composite(rest, QColor::fromRgbF(0, 0, 0, 0.16f)), 2));
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->shapeRect().center().toPoint());
    theme->run(0.2);
    EXPECT_EQ(button->pressAmount(), 0.0);
}

TEST_F(ButtonTest, APlainThemeFillsWithTheSolidColourAndALineButNoGlow)
{
    show(plainDesktop());
    EXPECT_EQ(at(fillPoint()), hexColor(0x0040DD));
    const QRectF shape = button->shapeRect();
    // Half a point inside the left edge is the middle of the border line, which is the primary
    // colour at 0.6 over the solid fill.
    EXPECT_TRUE(colorNear(at({shape.left() + 0.5, shape.center().y()}),
                          composite(hexColor(0x0040DD), SystemColors::primary(false, 0.6)), 3));
    EXPECT_EQ(at({shape.center().x(), shape.bottom() + 1.5}), background());
}

TEST_F(ButtonTest, ADisabledButtonIsAFaintShapeThatIgnoresPressing)
{
    show();
    // Disabled after it was shown, so the change has to repaint the button by itself, with no step
    // of the clock.
    button->setEnabled(false);
    const QColor expected = composite(background(), SystemColors::primary(false, 0.08));
    EXPECT_EQ(at(fillPoint()), expected);
    // No border, no glow.
    const QRectF shape = button->shapeRect();
    // Just inside the top edge, where a border would be, the colour is the same as in the middle
    // of the fill.
    EXPECT_EQ(at({shape.center().x(), shape.top() + 0.5}), expected);
    EXPECT_EQ(at({shape.center().x(), shape.bottom() + 1.5}), background());
    QTest::mousePress(button, Qt::LeftButton, {}, shape.center().toPoint());
    // Gives a press animation time to show itself, had the press on the disabled button started
    // one.
    theme->run(0.2);
    EXPECT_EQ(button->pressAmount(), 0.0);
    EXPECT_EQ(at(fillPoint()), expected);
}

namespace {

class SwatchTest : public ::testing::Test
{
protected:
    // The palette is the one the swatch depicts, while active is the theme the application is
    // using. They are separate because the ring and the badge take their colour from the active
    // theme.
    void show(const ThemePalette &palette, bool selected, ThemeID active = ThemeID::standard)
    {
        theme = std::make_unique<FrozenTheme>(active, AppAppearance::light);
        host.setAutoFillBackground(true);
        swatch = new ThemeSwatch(palette, selected, &host);
        swatch->move(10, 10);
        swatch->resize(swatch->sizeHint());
        theme->show(host, {120, 110});
    }
    // Adds the swatch's place in the host, since the picture is of the host.
    QColor at(QPointF point) { return pixelAt(snapshot(host), point + QPointF(swatch->pos())); }

    std::unique_ptr<FrozenTheme> theme;
    QWidget host;
    ThemeSwatch *swatch = nullptr;
};

} // namespace

TEST_F(SwatchTest, TheDefaultSwatchIsADarkGreyCardWithItsButtonPill)
{
    show(ThemePalette::standard(), false);
    const QRectF card = swatch->cardRect();
    const QColor top = at({card.center().x(), card.top() + 6});
    // Dark but not black, although the theme is shown in its light appearance: the card keeps its
    // own dark colours.
    EXPECT_LT(top.lightness(), 0x40);
    EXPECT_GT(top.lightness(), 0x10);
    // The pill in the middle of the card's lower half carries the dark button colours.
    EXPECT_TRUE(colorNear(at({card.center().x(), card.center().y() + 12}), hexColor(0x0975E3), 6));
    // Unselected: no ring outside the card.
    EXPECT_EQ(at({card.left() - 2.25, card.center().y()}), SystemColors::windowBackground(false));
    EXPECT_EQ(swatch->badgeAmount(), 0.0);
}

TEST_F(SwatchTest, TheSelectedSwatchHasARingAndABadgeInTheActiveAccent)
{
    show(ThemePalette::ocean(), true, ThemeID::ember);
    const QRectF card = swatch->cardRect();
    // The accent of the active ember theme, not a colour of the ocean palette that this swatch
    // depicts.
    const QColor accent = hexColor(0xB8380F);
    EXPECT_TRUE(colorNear(at({card.left() - 2.25, card.center().y()}), accent, 3));
    EXPECT_TRUE(colorNear(at({card.center().x(), card.bottom() + 2.25}), accent, 3));
    // Above the card's top right corner, beyond the ring, so this pixel belongs to the badge.
    EXPECT_TRUE(colorNear(at({card.right(), card.top() - 6}), accent, 8));
    EXPECT_EQ(swatch->accessibleName(), QStringLiteral("Ocean theme"));
    EXPECT_TRUE(swatch->isChecked());
}

TEST_F(SwatchTest, AClickAsksForTheThemeAndTheListDecidesTheSelection)
{
    show(ThemePalette::forest(), false);
    QSignalSpy clicked(swatch, &QAbstractButton::clicked);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->cardRect().center().toPoint());
    EXPECT_EQ(clicked.count(), 1);
    // The click is reported but selects nothing. Whoever owns the swatches must answer it by
    // calling setSelected().
    EXPECT_FALSE(swatch->isSelected());
    swatch->setSelected(true);
    theme->run(1.0);
    EXPECT_EQ(swatch->badgeAmount(), 1.0);
    EXPECT_TRUE(swatch->isSelected());
}

namespace {

// How much of the check badge shows above the selection ring: the pixels of the band from 5 to 10 points above the
// card, across its top-trailing corner where the badge sits, that differ clearly from the window behind.
int badgeShown(const QImage &image, const QRectF &card)
{
    const QColor background = SystemColors::windowBackground(false);
    int shown = 0;
    for (int y = int(card.top()) - 10; y <= int(card.top()) - 5; ++y)
        for (int x = int(card.right()) - 9; x <= int(card.right()) + 9; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 for a pixel whose red, green and blue differences from the background sum to
            // more than 60. A badge that has barely begun to fade in therefore still counts as
            // nothing.
            shown += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                         + std::abs(c.blue() - background.blue())
                     > 60;
        }
    return shown;
}

} // namespace

// The chosen swatch's badge grows from its centre while it fades in, on a spring, and leaves the reverse way; with
// reduced motion it comes and goes at once.
TEST(ThemeSwatch, TheBadgeGrowsInAndShrinksAwayUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        QWidget host;
        host.setAutoFillBackground(true);
        // Selected from the start, so its badge is complete at once. It serves as the measure of a
        // full badge for the other swatch, which has the same size and a different palette.
        auto *chosen = new ThemeSwatch(ThemePalette::ocean(), true, &host);
        auto *swatch = new ThemeSwatch(ThemePalette::forest(), false, &host);
        chosen->setGeometry(QRect(QPoint(10, 10), chosen->sizeHint()));
        swatch->setGeometry(QRect(QPoint(110, 10), swatch->sizeHint()));
        theme.show(host, {220, 110});
        const auto shown = [&] {
            const QRectF card = swatch->cardRect().translated(swatch->pos());
            return badgeShown(snapshot(host), card);
        };
        const int full = badgeShown(snapshot(host), chosen->cardRect().translated(chosen->pos()));
        // A full badge must cover enough pixels for the stages in between to be told apart from
        // none and full.
        ASSERT_GT(full, 8);
        ASSERT_EQ(shown(), 0);

        swatch->setSelected(true);
        // With reduced motion both changes are complete without a step of the clock, and nothing
        // is left running.
        if (reduced) {
            EXPECT_EQ(shown(), full);
            swatch->setSelected(false);
            EXPECT_EQ(shown(), 0);
            EXPECT_FALSE(theme.animating());
            continue;
        }
        // No frame has been delivered since the selection, so nothing may show yet.
        EXPECT_EQ(shown(), 0) << "the badge came at once";
        int partly = 0, previous = 0;
        // Half a second of frames at 60 a second.
        for (int frame = 0; frame < 30; ++frame) {
            theme.step(1.0 / 60.0);
            const int now = shown();
            // Counts the frames in which some of the badge shows but not all of it; a badge that
            // popped in whole would leave this at 0.
            partly += now > 0 && now < full;
            // The count may not fall while the badge grows. Near the end the check stops, because
            // a spring can pass its target and swing back, which makes the count dip.
            if (swatch->badgeAmount() < 0.95) {
                EXPECT_GE(now, previous);
                previous = now;
            }
        }
        EXPECT_GT(partly, 0) << "the badge never showed in part";
        theme.run(1.0);
        // Once settled, the badge covers exactly as many pixels as the one that was there from the
        // start.
        EXPECT_EQ(shown(), full);

        swatch->setSelected(false);
        EXPECT_EQ(shown(), full) << "the badge went at once";
        theme.step(0.1);
        // A tenth of a second is enough for part of the badge to have gone.
        EXPECT_LT(shown(), full);
        theme.run(1.0);
        EXPECT_EQ(shown(), 0);
        // The spring has to let go of the ticker when it settles, or frames would go on with
        // nothing to draw.
        EXPECT_FALSE(theme.animating());
    }
}
