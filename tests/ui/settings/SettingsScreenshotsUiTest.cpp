/*
 * Both tests set up a fresh SettingsRig, fill its model with the same samples, then grab widgets
 * into images and hand those to one helper that writes them out. The first walks a single window
 * through the tabs by way of the rig's router; the second paints the toolbar and its menu onto one
 * sheet. The checks are few: the grabs of the tab loop must not be null and the menu must be over
 * 100 pixels high. How the pictures look is left to the eye.
 */
#include "SettingsTestRig.h"
#include "ui/settings/PresetSwitcher.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScrollBar>
#include <QMenu>
#include <QPainter>
#include <QTest>

// Renders every pane of the settings window with sample data, and the preset switcher with its menu open. With
// ORVEL_SCREENSHOT_DIR set to a folder, the pictures are written there (docs/screenshots).
namespace {

// Order matters here: the destination path is set before the presets are captured, because
// currentSetupAsPreset reads the setup as it stands. No setting changes between the three
// captures. The file rules follow applyPreset, so the extra pattern goes into the setup after
// Wedding has been applied.
void fillSamples(SettingsRig &rig)
{
    AppModel &model = rig.model();
    const QString footage = rig.path(QStringLiteral("Footage"));
    const QString archive = rig.path(QStringLiteral("Archive"));
    QDir().mkpath(footage);
    QDir().mkpath(archive);
    model.destinations().add(footage);
    model.destinations().add(archive, QStringLiteral("Archive RAID"));
    model.destinations().add(QStringLiteral("/media/me/T7 Shield/Projects"), QStringLiteral("T7 Shield"));
    model.cameras().add(QStringLiteral("FX3"), QStringLiteral("A"));
    model.cameras().add(QStringLiteral("GoPro Hero 12"), QStringLiteral("GP"));
    model.cameras().add(QStringLiteral("Zoom F3"), QString());
    model.settings().setDestinationPath(footage);
    const OffloadPreset wedding
        = model.presets().add(model.presetController().currentSetupAsPreset(QStringLiteral("Wedding")));
    model.presets().add(model.presetController().currentSetupAsPreset(QStringLiteral("Travel Vlog")));
    model.presets().add(model.presetController().currentSetupAsPreset(QStringLiteral("Studio Interview")));
    model.presetController().applyPreset(wedding);
    FileRules rules = FileRules::standard();
    rules.ignorePatterns.append(QStringLiteral("*.MOV"));
    model.settings().setFileRules(rules);
    model.settings().setIgnoredImportCards({{QStringLiteral("1234-ABCD"), QStringLiteral("EOS_DIGITAL")}});
    model.settings().setKeepRunningInMenuBar(true);
    model.settings().setAppearance(AppAppearance::light);
}

// With the variable unset this returns before touching the disk, so an ordinary run writes no
// pictures. With it set, a failed write fails the test but lets the remaining pictures go on.
void save(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u'/' + name));
}

} // namespace

TEST(SettingsScreenshots, EveryPaneRenders)
{
    SettingsRig rig;
    fillSamples(rig);
    SettingsWindow::Parts parts;
    parts.theme = rig.theme.get();
    // Answers yes whatever the desktop offers, so the tray section can be pictured on a machine
    // without a tray.
    parts.general.trayAvailable = [] { return true; };
    SettingsWindow window(rig.sources(), *rig.router, parts);
    window.open();
    for (SettingsTab tab : SettingsTabs::all()) {
        rig.router->select(tab);
        // Runs the event loop for 50 ms so that pending layout and repaints are done before the
        // grab.
        QTest::qWait(50);
        const QImage image = window.grab().toImage();
        EXPECT_FALSE(image.isNull());
        save(image, QStringLiteral("settings-") + SettingsTabs::rawValue(tab) + QStringLiteral(".png"));
    }
    // The rest of the General pane: the tray section.
    rig.router->select(SettingsTab::general);
    auto *pane = window.pane(SettingsTab::general)->findChild<SettingsPane *>();
    ASSERT_NE(pane, nullptr);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    QTest::qWait(50);
    save(window.grab().toImage(), QStringLiteral("settings-general-tray.png"));
    // The same window dark, on the Appearance pane.
    rig.settings().setAppearance(AppAppearance::dark);
    rig.router->select(SettingsTab::appearance);
    QTest::qWait(50);
    save(window.grab().toImage(), QStringLiteral("settings-appearance-dark.png"));
}

TEST(SettingsScreenshots, TheSwitcherWithItsMenuOpen)
{
    SettingsRig rig;
    fillSamples(rig);
    rig.settings().setFolderTemplate(QStringLiteral("{year}/{project}"));
    QWidget toolbar;
    toolbar.setObjectName(QStringLiteral("mainToolbar"));
    rig.theme->attach(&toolbar);
    // Declared after the toolbar it sits in, so it is destroyed first; otherwise the toolbar would
    // delete a child that lives on the stack.
    PresetSwitcher switcher(
        rig.presets(), *rig.router, [] {}, &toolbar);
    switcher.move(10, 10);
    toolbar.resize(switcher.sizeHint().width() + 260, 300);
    toolbar.show();
    QMenu *menu = switcher.preparedMenu();
    rig.theme->attach(menu);
    // The menu is grabbed without being shown, so it has to be given its size by hand.
    menu->adjustSize();
    const QImage bar = toolbar.grab(QRect(0, 0, toolbar.width(), switcher.height() + 20)).toImage();
    const QImage list = menu->grab().toImage();
    // At a pixel ratio of 1, a switcher 30 high gives a bar of 50. The list starts at y 41, since
    // bottom() is 39, and overlaps the bar's last 9 rows. A list of 200 then ends at 241 on a
    // sheet 260 high.
    QImage sheet(std::max(bar.width(), list.width() + 10), bar.height() + list.height() + 10, QImage::Format_ARGB32);
    sheet.fill(toolbar.palette().color(QPalette::Window));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, bar);
    painter.drawImage(10, switcher.geometry().bottom() + 2, list);
    // Painting must be finished before the sheet is saved.
    painter.end();
    EXPECT_GT(list.height(), 100);
    save(sheet, QStringLiteral("preset-switcher-open.png"));
}
