/*
 * These tests cover two small animations: a label that counts to its value, and the tint and lift
 * of an item under the pointer. Both run on a frozen theme clock that the tests step by hand, so
 * values partway through can be checked against bounds. The bounds show the direction and the
 * easing without fixing the exact curve. Each animation is also tested with reduced motion, where
 * the number doesn't count and the item isn't lifted.
 */
#include "ui/theme/CountUpText.h"
#include "ui/theme/HoverLifts.h"
#include "ui/theme/ThemeWatcher.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>

namespace {

// Rounds to a whole number, so the tests can read the count back from the text in front of the
// space.
QString files(double value)
{
    return QString::number(qRound(value)) + QStringLiteral(" files");
}

DesktopAppearance reducedMotion()
{
    DesktopAppearance desktop;
    desktop.reducedMotion = true;
    return desktop;
}

} // namespace

TEST(CountUpText, CountsUpFromZeroWhenItComesOnScreen)
{
    FrozenTheme theme;
    QWidget host;
    // Records every number the label asks to have formatted, so the test can check afterwards that
    // fractions were among them.
    QList<double> asked;
    auto *text = new CountUpText(
        [&](double value) {
            asked.append(value);
            return files(value);
        },
        &host);
    text->setValue(250);
    // The accessible name gives the final value at once, while the visible text still stands at
    // zero. A screen reader is thus never told a number from the middle of the count.
    EXPECT_EQ(text->accessibleName(), QStringLiteral("250 files"));
    EXPECT_EQ(text->text(), QStringLiteral("0 files"));
    theme.show(host, {200, 30});
    EXPECT_EQ(text->text(), QStringLiteral("0 files"));
    theme.step(0.4);
    const int halfway = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    // At an even pace, half of the 0.8 seconds would show 125. More than 170 means that the count
    // starts fast.
    EXPECT_GT(halfway, 170); // slowing towards the end
    EXPECT_LT(halfway, 250);
    theme.step(0.4);
    EXPECT_EQ(text->text(), QStringLiteral("250 files"));
    EXPECT_EQ(text->accessibleName(), QStringLiteral("250 files"));
    // The format sees fractional numbers along the way and decides itself how to write them.
    EXPECT_TRUE(std::any_of(asked.cbegin(), asked.cend(), [](double v) { return v != std::floor(v); }));

    text->setValue(300);
    theme.step(0.05);
    const int early = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    // A new value counts on from the number on show, not from zero again.
    EXPECT_GE(early, 250);
    EXPECT_LT(early, 300);
    theme.step(0.4);
    EXPECT_EQ(text->text(), QStringLiteral("300 files"));
    // A lower value counts down from 300 in the same way.
    text->setValue(120);
    theme.step(0.1);
    const int down = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_LT(down, 300);
    EXPECT_GT(down, 120);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(accessible, nullptr);
    // The visible text is still between 300 and 120 here, but the accessibility interface already
    // reports the target.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("120 files"));
}

TEST(CountUpText, ANegativeValueCountsDownFromZero)
{
    FrozenTheme theme;
    QWidget host;
    auto *text = new CountUpText(files, &host);
    text->setValue(-40);
    theme.show(host, {200, 30});
    theme.step(0.2);
    const int shown = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    // The count moves away from zero towards −40 and stays between the two, so it neither starts
    // on the positive side nor overshoots this early.
    EXPECT_LT(shown, 0);
    EXPECT_GT(shown, -40);
}

TEST(CountUpText, WithReducedMotionItShowsEveryValueAtOnce)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, reducedMotion());
    QWidget host;
    // Attached before the label is made, so reduced motion is already in force when the value is
    // set, even though the host isn't on screen yet.
    theme.attach(host);
    auto *text = new CountUpText(files, &host);
    text->setValue(250);
    EXPECT_EQ(text->text(), QStringLiteral("250 files"));
    theme.show(host, {200, 30});
    EXPECT_EQ(text->text(), QStringLiteral("250 files"));
    text->setValue(300);
    EXPECT_EQ(text->text(), QStringLiteral("300 files"));
    EXPECT_FALSE(theme.animating());
}

// An item under the pointer is tinted and lifted on a spring, and settles back when the pointer leaves; each item
// keeps its own lift.
TEST(HoverLift, HoveringTintsAndLiftsOnASpringAndLeavingUndoesBoth)
{
    FrozenTheme theme;
    QWidget host;
    theme.show(host, {120, 80});
    ThemeWatcher watcher(&host);
    // The second argument is a callback. It does nothing here, as the test reads the values
    // directly.
    HoverLifts<int> lifts(watcher, [] {});

    lifts.hover(1);
    theme.run(1.0);
    EXPECT_EQ(lifts.hovered(), std::optional<int>(1));
    EXPECT_DOUBLE_EQ(lifts.tintOpacity(1), 0.05);
    EXPECT_DOUBLE_EQ(lifts.scale(1), 1.015);
    // The item that was never hovered has no tint, so the state is kept for each item and not for
    // the whole group.
    EXPECT_EQ(lifts.tintOpacity(2), 0.0);

    lifts.hover(std::nullopt);
    theme.step(0.05);
    // The tint fades out over time when the pointer leaves, rather than dropping to zero at once.
    EXPECT_LT(lifts.tintOpacity(1), 0.05);
    theme.run(1.0);
    EXPECT_EQ(lifts.tintOpacity(1), 0.0);
    EXPECT_EQ(lifts.scale(1), 1.0);
    // Once everything is back at rest the animation has to stop, or it would keep asking for
    // frames.
    EXPECT_FALSE(theme.animating());
}

TEST(HoverLift, WithReducedMotionOnlyTheTintFadesIn)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, reducedMotion());
    QWidget host;
    theme.show(host, {100, 60});
    ThemeWatcher watcher(&host);
    HoverLifts<int> lifts(watcher, [] {});
    lifts.hover(1);
    theme.step(0.05);
    EXPECT_GT(lifts.tintOpacity(1), 0.0);
    // Reduced motion still allows a fade, so the tint is partway after 0.05 seconds and complete
    // by 0.11.
    EXPECT_LT(lifts.tintOpacity(1), 0.05);
    EXPECT_EQ(lifts.scale(1), 1.0);
    theme.step(0.06);
    EXPECT_DOUBLE_EQ(lifts.tintOpacity(1), 0.05);
    EXPECT_EQ(lifts.scale(1), 1.0);
}
