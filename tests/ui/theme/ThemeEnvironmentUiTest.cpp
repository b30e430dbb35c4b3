/*
 * These tests check that a theme set on an environment reaches the widgets under it, and that each
 * real change is signalled once. Inputs (theme, appearance setting, desktop settings) go into
 * ThemeEnvironment, which resolves them to one theme. Widgets read that theme through a
 * ThemeWatcher, which finds the nearest environment above its widget. Most tests drive a
 * FrozenTheme, whose time moves only when it is stepped. The last one feeds the desktop settings
 * through a fake portal on a private bus and so has to wait for messages.
 */
#include "ui/theme/ThemeEnvironment.h"

#include "FakeAppearancePortal.h"
#include "ThemeTestSupport.h"
#include "platform/AppearancePortal.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeBackground.h"
#include "ui/theme/ThemeControlTint.h"
#include "ui/theme/ThemeWatcher.h"
#include "volumes/PrivateSessionBus.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

namespace {

// A widget that shows which theme it sees and counts its re-theming.
class Probe : public QWidget
{
public:
    // The watcher's callback counts the notifications, so a test can tell one re-theming from two
    // as well as from none.
    explicit Probe(QWidget *parent = nullptr) : QWidget(parent), watcher(this, [this] { ++changes; }) {}
    ThemeWatcher watcher;
    int changes = 0;
};

// Without an accent the desktop names no colour, and the palette's own accent applies.
DesktopAppearance darkDesktop(std::optional<Rgb> accent = std::nullopt)
{
    DesktopAppearance desktop;
    desktop.colorScheme = DesktopAppearance::ColorScheme::dark;
    desktop.accent = accent;
    return desktop;
}

} // namespace

// A watcher with no environment above it still gives a complete answer: the fallback theme, motion
// allowed and a ticker that is not null. Widgets can therefore use it without checking for an
// environment first.
TEST(ThemeEnvironment, AWidgetOutsideAnyEnvironmentSeesTheLightDefaultTheme)
{
    Probe probe;
    EXPECT_EQ(probe.watcher.theme(), ResolvedTheme::fallback());
    EXPECT_EQ(probe.watcher.theme().accentHex(), 0x007AFFu);
    EXPECT_FALSE(probe.watcher.reduceMotion());
    EXPECT_NE(probe.watcher.ticker(), nullptr);
}

// The signal count is checked after each input, because a setter may store a new value without
// changing the resolved theme. The expected counts are running totals: 1 for the accent, 2 for
// dark, still 2 for the repeats, 3 for the palette.
TEST(ThemeEnvironment, ResolvesFromItsInputsAndSignalsOnlyRealChanges)
{
    FrozenTheme frozen;
    ThemeEnvironment &environment = *frozen.environment;
    QSignalSpy changed(&environment, &ThemeEnvironment::themeChanged);
    environment.setDesktop(darkDesktop(0xE01B24));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(environment.theme().isDark); // the appearance setting still says light
    EXPECT_EQ(environment.theme().accentHex(), 0xE01B24u);

    // The desktop has been dark since the first call, but only now does the setting let it decide.
    environment.setAppearance(AppAppearance::system);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(environment.theme().isDark);
    // Inputs that resolve to the same theme change nothing.
    environment.setAppearance(AppAppearance::dark);
    // An equal desktop value is set again, so the count must stay at 2.
    environment.setDesktop(darkDesktop(0xE01B24));
    EXPECT_EQ(changed.count(), 2);

    // Ember has its own accent, so the desktop's 0xE01B24 no longer shows although it is still
    // set.
    environment.setThemeID(ThemeID::ember);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(environment.theme().accentHex(), 0xF7934Cu);
}

TEST(ThemeEnvironment, AnAttachedWindowAndEverythingInItIsReThemedOnAChange)
{
    FrozenTheme frozen;
    QWidget window;
    auto *probe = new Probe(&window);
    auto *background = new ThemeBackground(&window);
    background->setGeometry(0, 0, 50, 50);
    frozen.show(window, {100, 100});
    EXPECT_EQ(window.palette().color(QPalette::Window), SystemColors::windowBackground(false));
    EXPECT_EQ(snapshot(*background).pixelColor(10, 10), SystemColors::windowBackground(false));
    // Taken after the window is shown, since attaching and showing may already have notified the
    // probe. Only the difference from here on counts.
    const int before = probe->changes;

    frozen.environment->setAppearance(AppAppearance::dark);
    // Exactly one more: a second notification for the same change would mean that every themed
    // widget does its work twice.
    EXPECT_EQ(probe->changes, before + 1);
    EXPECT_TRUE(probe->watcher.theme().isDark);
    EXPECT_EQ(window.palette().color(QPalette::Window), SystemColors::windowBackground(true));
    EXPECT_EQ(window.palette().color(QPalette::Highlight), hexColor(0x0975E3));
    // The dark Default background is near-black, not the window colour.
    EXPECT_EQ(snapshot(*background).pixelColor(10, 10), QColor(0x1A, 0x1A, 0x1C));

    // A themed palette lays its wash over the window colour.
    frozen.environment->setThemeID(ThemeID::ember);
    // Sampled near the corner, where the expected wash is the colour 0x6B1414 at 12 percent. In
    // red that adds about 13 (0.12 × 107) to 88 percent of the window colour. The tolerance of 3
    // per comparison leaves room for the gradient and for rounding.
    const QColor washed = snapshot(*background).pixelColor(1, 1);
    EXPECT_NE(washed, SystemColors::windowBackground(true));
    EXPECT_TRUE(colorNear(washed, composite(SystemColors::windowBackground(true), hexColor(0x6B1414, 0.12)), 3));
    // Plain themes draw no wash.
    DesktopAppearance plain;
    // Reduced transparency alone makes the theme plain. The appearance was set to dark explicitly,
    // so replacing the desktop value here does not turn the window light.
    plain.reducedTransparency = true;
    frozen.environment->setDesktop(plain);
    EXPECT_EQ(snapshot(*background).pixelColor(1, 1), SystemColors::windowBackground(true));
}

// The probe starts as a direct child of the window and so sees the outer, light theme, although
// its sibling already belongs to the inner environment.
TEST(ThemeEnvironment, ANearerEnvironmentWinsAndAWidgetMovedBetweenThemFollows)
{
    FrozenTheme outer(ThemeID::standard, AppAppearance::light);
    FrozenTheme inner(ThemeID::ocean, AppAppearance::dark);
    QWidget window;
    auto *nested = new QWidget(&window);
    auto *probe = new Probe(&window);
    inner.environment->attach(nested);
    outer.show(window, {50, 50});
    EXPECT_FALSE(probe->watcher.theme().isDark);
    // Reparenting is the only step: no environment is attached or changed afterwards, so the
    // watcher has to notice the new ancestors by itself.
    probe->setParent(nested);
    EXPECT_EQ(probe->watcher.theme().palette, ThemePalette::ocean());
    EXPECT_EQ(probe->watcher.environment(), inner.environment.get());
}

TEST(ThemeEnvironment, ReducedMotionEndsEveryAnimationAtOnce)
{
    FrozenTheme frozen;
    QWidget window;
    auto *probe = new Probe(&window);
    frozen.show(window, {50, 50});
    // The value goes from 0 to 1 over 5 seconds, so after a step of 0.1 it is surely still under
    // way. Without that the test would prove nothing about ending a running animation.
    MotionValue value(probe->watcher, {}, 0);
    value.animate(1, MotionCurve::easeOut(5));
    frozen.step(0.1);
    ASSERT_TRUE(frozen.animating());
    QSignalSpy switched(frozen.environment.get(), &ThemeEnvironment::reduceMotionChanged);

    DesktopAppearance reduced;
    reduced.reducedMotion = true;
    frozen.environment->setDesktop(reduced);
    EXPECT_EQ(switched.count(), 1);
    // The running animation lands on its target of 1; it neither stops half-way nor returns to 0.
    EXPECT_EQ(value.value(), 1);
    EXPECT_FALSE(frozen.animating());
    EXPECT_TRUE(probe->watcher.reduceMotion());
    // A new animation under reduced motion takes its end value within the call. No step follows,
    // so a value that waited for the next frame would fail here.
    value.animate(0, MotionCurve::easeOut(5));
    EXPECT_EQ(value.value(), 0);
}

// A widget with a palette of its own must keep the roles it set while the highlight follows the
// theme. Base stays yellow through the change to dark, and Highlight goes from 0x7036B8 to
// 0x866AA7.
TEST(ThemeEnvironment, AControlWithItsOwnPaletteKeepsTheAccentAsItsTint)
{
    FrozenTheme frozen(ThemeID::twilight, AppAppearance::light);
    QWidget window;
    auto *field = new QLineEdit(&window);
    QPalette own = field->palette();
    own.setColor(QPalette::Base, Qt::yellow);
    field->setPalette(own);
    ThemeControlTint::apply(field);
    frozen.show(window, {200, 50});
    EXPECT_EQ(field->palette().color(QPalette::Highlight), hexColor(0x7036B8));
    frozen.environment->setAppearance(AppAppearance::dark);
    EXPECT_EQ(field->palette().color(QPalette::Highlight), hexColor(0x866AA7));
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST(ThemeEnvironment, TheDesktopPortalReThemesEveryWindowWithoutARestart)
{
    // A bus of its own keeps the real desktop's settings out of the test and lets the fake portal
    // own the service.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FakeAppearancePortal portal;
    // In the portal's color-scheme setting 2 asks for light and 1 for dark. It starts at 2, so the
    // later change to 1 is a visible one.
    portal.settings[QStringLiteral("org.freedesktop.appearance")] = {{QStringLiteral("color-scheme"), 2u}};
    QDBusConnection serviceConnection = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(portal.registerOn(serviceConnection));
    AppearancePortal reader(bus.connect(QStringLiteral("orvel")));
    // The spy exists before read() is called, so the finished signal cannot slip by unseen.
    QSignalSpy read(&reader, &AppearancePortal::readFinished);
    reader.read();
    ASSERT_TRUE(read.wait(HangLimit::msecs));

    ThemeEnvironment environment;
    environment.follow(&reader);
    environment.applyToApplication();
    // Fusion draws, under the theme's own boxes of check boxes and radio buttons.
    const auto *style = qobject_cast<const QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    // Neither window is attached by hand: the environment has to reach them through the
    // application.
    QWidget first, second;
    auto *firstProbe = new Probe(&first);
    auto *secondProbe = new Probe(&second);
    first.show();
    second.show();
    EXPECT_FALSE(firstProbe->watcher.theme().isDark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), SystemColors::windowBackground(false));

    QSignalSpy changed(&environment, &ThemeEnvironment::themeChanged);
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    // The portal gives the accent as fractions of full intensity: 0.4, 0.2 and 0.8 of 255 are 102,
    // 51 and 204, which make 0x6633CC.
    portal.changeColor(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), {0.4, 0.2, 0.8});
    // The accent is sent last, so once it has arrived the scheme change before it has arrived too.
    ASSERT_TRUE(waitUntil([&] { return environment.theme().systemAccent.has_value(); }));
    EXPECT_TRUE(firstProbe->watcher.theme().isDark);
    EXPECT_TRUE(secondProbe->watcher.theme().isDark);
    EXPECT_EQ(secondProbe->watcher.theme().accentHex(), 0x6633CCu);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), SystemColors::windowBackground(true));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), hexColor(0x6633CC));
    // One signal for the scheme and one for the accent; the checks in between cause none.
    EXPECT_EQ(changed.count(), 2);
}
