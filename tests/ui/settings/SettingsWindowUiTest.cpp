/*
 * These tests pin down how a stored text, a router request or a click on a tab picks the pane of
 * the settings window, and what sizes the panes and the window take. The router and the window
 * work on the rig's temporary defaults, where the choice is kept as text under "settingsTab". Most
 * cases build a window, open it, select a tab and read back the current tab, the stored text or
 * the geometry. A tab's position in SettingsTabs::all() is also its index in the tab bar, so the
 * two orders must stay the same.
 */
#include "SettingsTestRig.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsWindow.h"

#include <gtest/gtest.h>

#include "ui/settings/SettingsTabStrip.h"

#include <QToolButton>
#include <QTest>

namespace {

// The window uses the router and theme that the rig owns, so the rig must be declared first in a
// test and outlive the window. The window comes back unopened, which lets a test check or change
// it before open().
std::unique_ptr<SettingsWindow> makeWindow(SettingsRig &rig)
{
    SettingsWindow::Parts parts;
    parts.theme = rig.theme.get();
    return std::make_unique<SettingsWindow>(rig.sources(), *rig.router, parts);
}

QString storedTab(SettingsRig &rig)
{
    return rig.defaults().string(QStringLiteral("settingsTab")).value_or(QStringLiteral("<none>"));
}

} // namespace

// These texts are what the defaults hold between runs. Renaming one would make a choice stored
// earlier unknown, and an unknown text opens General.
TEST(SettingsTab, RawValuesAreExactlyTheSevenPanesInOrder)
{
    QStringList raws;
    for (SettingsTab tab : SettingsTabs::all())
        raws.append(SettingsTabs::rawValue(tab));
    EXPECT_EQ(raws, strings({"general", "appearance", "presets", "destinations", "naming", "files", "cameras"}));
    for (SettingsTab tab : SettingsTabs::all())
        EXPECT_EQ(SettingsTabs::fromRawValue(SettingsTabs::rawValue(tab)), tab);
    // The match is exact: a capital, a space at either end or a missing last letter gives no tab
    // at all.
    for (const char *other : {"General", "", " naming", "naming ", "preset", "Cameras"})
        EXPECT_FALSE(SettingsTabs::fromRawValue(QString::fromLatin1(other))) << other;
}

TEST(SettingsWindow, TheTabStripShowsTheSevenLabelsInOrder)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    QStringList labels;
    for (int i = 0; i < window->tabBar()->count(); ++i)
        labels.append(window->tabBar()->tabText(i));
    EXPECT_EQ(labels, strings({"General", "Appearance", "Presets", "Destinations", "Naming", "Files", "Cameras"}));
}

// One row of the table: the text in the defaults before the window is made, and the pane that must
// then show.
struct RouterCase
{
    const char *stored; // nullptr: nothing stored
    SettingsTab opens;
};

class SettingsTabRouting : public testing::TestWithParam<RouterCase>
{
};

// Falling back must not overwrite what is stored: "bogus" opens General, yet the defaults still
// read "bogus" afterwards.
TEST_P(SettingsTabRouting, TheStoredTextPicksThePaneAndStaysAsItIs)
{
    SettingsRig rig;
    // The rig has already built its router by now, so the router must take account of text stored
    // after its construction.
    if (GetParam().stored)
        rig.defaults().setString(QStringLiteral("settingsTab"), QString::fromLatin1(GetParam().stored));
    const QString before = storedTab(rig);
    auto window = makeWindow(rig);
    window->open();
    EXPECT_EQ(window->currentTab(), GetParam().opens);
    EXPECT_EQ(window->tabBar()->currentIndex(), SettingsTabs::all().indexOf(GetParam().opens));
    EXPECT_EQ(storedTab(rig), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsTabRouting,
                         testing::Values(RouterCase{nullptr, SettingsTab::general},
                                         RouterCase{"General", SettingsTab::general},
                                         RouterCase{"bogus", SettingsTab::general},
                                         RouterCase{"files", SettingsTab::files},
                                         RouterCase{"cameras", SettingsTab::cameras}));

TEST(SettingsWindow, AnotherWindowAskingForAPaneSwitchesTheOpenWindow)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    window->open();
    // The request goes to the router alone; the window has to follow it without being called, and
    // the choice is stored as well.
    rig.router->select(SettingsTab::naming);
    EXPECT_EQ(window->currentTab(), SettingsTab::naming);
    EXPECT_EQ(storedTab(rig), QStringLiteral("naming"));
    EXPECT_TRUE(window->pane(SettingsTab::naming)->isVisible());
}

TEST(SettingsWindow, PickingATabStoresItsRawValue)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    window->open();
    // Goes the other way from a router request: the click starts in the tab bar and must reach the
    // defaults.
    window->tabBar()->button(int(SettingsTabs::all().indexOf(SettingsTab::cameras)))->click();
    EXPECT_EQ(storedTab(rig), QStringLiteral("cameras"));
    EXPECT_EQ(window->currentTab(), SettingsTab::cameras);
    // A new window after a relaunch opens on the same pane.
    auto reopened = makeWindow(rig);
    // Read without open(), so the tab must be right as soon as the window is constructed.
    EXPECT_EQ(reopened->currentTab(), SettingsTab::cameras);
}

TEST(SettingsWindow, FormPanesAreExactly560WideAndAtMost600High)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    window->open();
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::appearance, SettingsTab::files}) {
        rig.router->select(tab);
        // Lets posted layout events run, so the sizes read below are the settled ones.
        QCoreApplication::processEvents();
        auto *pane = window->pane(tab)->findChild<SettingsPane *>();
        ASSERT_NE(pane, nullptr) << SettingsTabs::rawValue(tab).toStdString();
        EXPECT_EQ(pane->width(), 560);
        EXPECT_LE(pane->height(), 600);
        EXPECT_GT(pane->height(), 100);
    }
}

TEST(SettingsWindow, FixedPanesGiveTheWindowTheirSize)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    window->open();
    const std::pair<SettingsTab, QSize> sizes[] = {{SettingsTab::presets, {640, 540}},
                                                   {SettingsTab::destinations, {560, 440}},
                                                   {SettingsTab::naming, {600, 620}},
                                                   {SettingsTab::cameras, {560, 440}}};
    for (const auto &[tab, size] : sizes) {
        rig.router->select(tab);
        // Read straight after select(), with no events processed in between, so the size must
        // already be in place.
        EXPECT_EQ(window->pane(tab)->size(), size) << SettingsTabs::rawValue(tab).toStdString();
    }
}

TEST(SettingsWindow, TheWindowKeepsOneHeightAcrossTheTabs)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    window->open();
    // Taken on the first pane shown; switching to a taller or shorter one must not change it.
    const int height = window->height();
    int tallest = 0;
    for (SettingsTab tab : SettingsTabs::all()) {
        rig.router->select(tab);
        QCoreApplication::processEvents();
        SCOPED_TRACE(SettingsTabs::rawValue(tab).toStdString());
        EXPECT_EQ(window->height(), height);
        // The pane keeps its own size, at the top of the window under the tabs.
        const QWidget *pane = window->pane(tab);
        tallest = std::max(tallest, pane->height());
        EXPECT_GE(pane->mapTo(window.get(), QPoint(0, 0)).y(), window->tabBar()->geometry().bottom());
        EXPECT_LE(pane->mapTo(window.get(), QPoint(0, pane->height())).y(), height);
    }
    EXPECT_EQ(tallest, 620); // the Naming pane's
    // Allows 20 pixels beyond the tallest pane and the tabs: with a tab bar 60 high, the window
    // may be at most 620 + 60 + 20 = 700.
    EXPECT_LE(window->height(), tallest + window->tabBar()->height() + 20);
}

// The pane is replaced while its tab is the selected one and the window is still closed, so
// opening must show the new widget without another select().
TEST(SettingsWindow, ANamingPaneGivenLaterTakesItsSlot)
{
    SettingsRig rig;
    auto window = makeWindow(rig);
    rig.router->select(SettingsTab::naming);
    // Made without a parent and not deleted here: setPane hands it over to the window.
    auto *naming = new QWidget;
    naming->setObjectName(QStringLiteral("naming"));
    naming->setFixedSize(600, 620);
    window->setPane(SettingsTab::naming, naming);
    EXPECT_EQ(window->pane(SettingsTab::naming), naming);
    window->open();
    EXPECT_TRUE(naming->isVisible());
}
