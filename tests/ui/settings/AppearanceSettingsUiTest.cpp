/*
 * Checks that theme, appearance and layout choices travel from the settings page into AppSettings,
 * and from there into the ThemeEnvironment and the widgets attached to it. Most tests take their
 * settings and theme from one SettingsRig, build the view on them, act on a control, and then read
 * the setting, the theme and sometimes a palette. Desktop changes come in through setDesktop() on
 * the theme, so colour scheme and high contrast are tried without touching the real desktop.
 */
#include "SettingsTestRig.h"
#include "ui/settings/AppearanceSettingsView.h"
#include "ui/settings/ThemeSettingsLink.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeSwatch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

TEST(AppearanceSettings, TheThemeFollowsTheSettingsThemeAndAppearance)
{
    AppSettings settings(nullptr);
    ThemeEnvironment theme(std::make_unique<ManualFrameClock>(5000.0), FrameTicker::Mode::manual);
    linkThemeToSettings(theme, settings);
    // Checked before any setter runs, so the link has to leave both sides in agreement from the
    // start and not only after the first change.
    EXPECT_EQ(theme.themeID(), settings.themeID());
    settings.setThemeID(ThemeID::forest);
    settings.setAppearance(AppAppearance::light);
    EXPECT_EQ(theme.theme().palette, ThemePalette::forest());
    EXPECT_FALSE(theme.theme().isDark);
    settings.setAppearance(AppAppearance::dark);
    EXPECT_TRUE(theme.theme().isDark);
}

TEST(AppearanceSettings, ExactlyTheStoredThemesSwatchIsSelected)
{
    SettingsRig rig;
    rig.settings().setThemeID(ThemeID::ocean);
    AppearanceSettingsView view(rig.settings(), *rig.theme);
    rig.theme->attach(&view);
    view.show();
    // Counting over the whole list catches a second selected swatch, which a check of ocean alone
    // would miss.
    int selected = 0;
    for (ThemeID id : {ThemeID::standard, ThemeID::aurora, ThemeID::ocean, ThemeID::twilight, ThemeID::ember,
                       ThemeID::forest}) {
        ASSERT_NE(view.swatch(id), nullptr);
        selected += view.swatch(id)->isSelected() ? 1 : 0;
    }
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(view.swatch(ThemeID::ocean)->isSelected());
    EXPECT_EQ(view.swatch(ThemeID::ember)->toolTip(), QStringLiteral("Ember"));
}

TEST(AppearanceSettings, ChoosingAThemeOrAppearanceReThemesAnOpenWindowAtOnce)
{
    SettingsRig rig;
    rig.settings().setThemeID(ThemeID::standard);
    rig.settings().setAppearance(AppAppearance::light);
    // A plain widget with nothing of the settings page in it stands for any other window: it can
    // change colour only through the theme it is attached to.
    QWidget openWindow;
    rig.theme->attach(&openWindow);
    openWindow.show();
    AppearanceSettingsView view(rig.settings(), *rig.theme);
    rig.theme->attach(&view);
    view.show();

    // Taken before the click, because the palette is replaced while the click is handled.
    const QColor accentBefore = openWindow.palette().color(QPalette::Highlight);
    // Aims at the middle of the drawn card, not at the middle of the whole widget, which
    // mouseClick() would take by default. The rectangle is in floating point, hence toPoint().
    QTest::mouseClick(view.swatch(ThemeID::ember), Qt::LeftButton, {},
                      view.swatch(ThemeID::ember)->cardRect().center().toPoint());
    EXPECT_EQ(rig.settings().themeID(), ThemeID::ember);
    EXPECT_EQ(rig.defaults().string(QStringLiteral("theme")), QStringLiteral("ember"));
    EXPECT_EQ(rig.theme->themeID(), ThemeID::ember);
    EXPECT_NE(openWindow.palette().color(QPalette::Highlight), accentBefore);
    EXPECT_TRUE(view.swatch(ThemeID::ember)->isSelected());
    EXPECT_FALSE(view.swatch(ThemeID::standard)->isSelected());

    const QColor windowBefore = openWindow.palette().color(QPalette::Window);
    view.appearanceButton(AppAppearance::dark)->click();
    EXPECT_EQ(rig.settings().appearance(), AppAppearance::dark);
    EXPECT_TRUE(rig.theme->theme().isDark);
    // Compares lightness, not exact colours, so the test holds when a palette is retuned as long
    // as dark stays darker than light.
    EXPECT_LT(openWindow.palette().color(QPalette::Window).lightness(), windowBefore.lightness());
}

TEST(AppearanceSettings, SystemFollowsTheDesktopsColourScheme)
{
    SettingsRig rig;
    AppearanceSettingsView view(rig.settings(), *rig.theme);
    view.show();
    DesktopAppearance desktop;
    desktop.colorScheme = DesktopAppearance::ColorScheme::dark;
    // The desktop is already dark when System is chosen, so the choice has to take up a scheme
    // that was reported earlier. The second setDesktop() then has to get through with no further
    // click.
    rig.theme->setDesktop(desktop);
    view.appearanceButton(AppAppearance::system)->click();
    EXPECT_EQ(rig.settings().appearance(), AppAppearance::system);
    EXPECT_TRUE(rig.theme->theme().isDark);
    desktop.colorScheme = DesktopAppearance::ColorScheme::light;
    rig.theme->setDesktop(desktop);
    EXPECT_FALSE(rig.theme->theme().isDark);
}

TEST(AppearanceSettings, GridKeepsTheThumbnailValueWhileGreyedOut)
{
    SettingsRig rig;
    rig.settings().setMediaLayout(MediaLayout::list);
    rig.settings().setShowListThumbnails(true);
    AppearanceSettingsView view(rig.settings(), *rig.theme);
    view.show();
    EXPECT_TRUE(view.thumbnails()->isEnabled());
    view.layoutPicker()->setCurrentIndex(1);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test sends it. Index 1 is the grid.
    Q_EMIT view.layoutPicker()->activated(1);
    EXPECT_EQ(rig.settings().mediaLayout(), MediaLayout::grid);
    EXPECT_FALSE(view.thumbnails()->isEnabled());
    // The greyed-out box still shows the stored true. Clearing it here would lose the user's
    // choice on the way back to the list.
    EXPECT_TRUE(view.thumbnails()->isChecked());
    // Changed through the settings and not the picker, so the open view has to follow changes it
    // did not make itself.
    rig.settings().setMediaLayout(MediaLayout::list);
    EXPECT_TRUE(view.thumbnails()->isEnabled());
    EXPECT_TRUE(view.thumbnails()->isChecked());
}

TEST(AppearanceSettings, APlainThemeExplainsTheSolidColours)
{
    SettingsRig rig;
    AppearanceSettingsView view(rig.settings(), *rig.theme);
    view.show();
    EXPECT_EQ(view.themeFooter()->text(), AppearanceSettingsView::themeDescription(false));
    DesktopAppearance desktop;
    desktop.highContrast = true;
    // The footer has to change while the view is open, since the view is neither rebuilt nor shown
    // again after the desktop turns to high contrast.
    rig.theme->setDesktop(desktop);
    EXPECT_TRUE(rig.theme->theme().isPlain);
    EXPECT_EQ(view.themeFooter()->text(), AppearanceSettingsView::themeDescription(true));
}
