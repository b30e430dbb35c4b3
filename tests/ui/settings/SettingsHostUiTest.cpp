#include "SettingsTestRig.h"
#include "ui/settings/PresetEditor.h"
#include "ui/settings/PresetSwitcher.h"
#include "ui/shell/SettingsHost.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

TEST(SettingsHost, OpensOneWindowOnTheStoredPaneAndSwitchesItWhenAPaneIsAskedFor)
{
    SettingsRig rig;
    SettingsWindow::Parts parts;
    parts.theme = rig.theme.get();
    SettingsHost host(rig.sources(), rig.rig->defaults.get(), parts);
    EXPECT_EQ(host.window(), nullptr); // made when first asked for
    int configured = 0;
    host.configure = [&](SettingsWindow &) { ++configured; };
    host.show();
    ASSERT_NE(host.window(), nullptr);
    SettingsWindow *window = host.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentTab(), SettingsTab::general);

    // "Manage Presets…" from the main window's switcher brings the same window to its Presets pane.
    rig.router.reset(); // the host's router is the one the application shares
    PresetSwitcher switcher(rig.presets(), host.router(), [&] { host.show(); });
    switcher.preparedMenu()->findChild<QAction *>(QStringLiteral("managePresets"))->trigger();
    EXPECT_EQ(host.window(), window);
    EXPECT_EQ(window->currentTab(), SettingsTab::presets);
    EXPECT_EQ(rig.defaults().string(QStringLiteral("settingsTab")), QStringLiteral("presets"));

    window->close();
    host.show(SettingsTab::cameras);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentTab(), SettingsTab::cameras);
    EXPECT_EQ(configured, 1);
}

// A keystroke in a field of the preset in use is one change of the preset: the editor's lists of destinations and
// cameras are filled once for it, not once more for each setting the edit carries over to the setup. The setup's
// change still reaches what shows whether the preset is in use.
TEST(SettingsHost, TypingInThePresetInUseFillsTheEditorsListsOncePerKeystroke)
{
    SettingsRig rig;
    const OffloadPreset preset = rig.model().presetController().saveCurrentSetupAsPreset(QStringLiteral("Wedding"));
    SettingsWindow::Parts parts;
    parts.theme = rig.theme.get();
    SettingsHost host(rig.sources(), rig.rig->defaults.get(), parts);
    host.show(SettingsTab::presets);
    ASSERT_NE(host.window(), nullptr);
    PresetEditor *editor = host.window()->findChild<PresetEditor *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->id(), preset.id);
    ASSERT_TRUE(editor->inUse()->isVisible());

    QSignalSpy destinationFills(editor->destination()->model(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy cameraFills(editor->camera()->model(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QTest::keyClick(editor->folders(), Qt::Key_End);
    QTest::keyClick(editor->folders(), 'x');
    EXPECT_TRUE(rig.model().presets().preset(preset.id)->folderTemplate.endsWith(u'x'));
    EXPECT_TRUE(rig.settings().folderTemplate().endsWith(u'x')) << "the edit reached the setup";
    EXPECT_EQ(destinationFills.count(), 1);
    EXPECT_EQ(cameraFills.count(), 1);
    EXPECT_TRUE(editor->inUse()->isVisible());

    // A change of the setup alone fills nothing again, and shows the preset as no longer in use.
    destinationFills.clear();
    rig.settings().setFileTemplate(QStringLiteral("{original}"));
    EXPECT_EQ(destinationFills.count(), 0);
    EXPECT_FALSE(editor->inUse()->isVisible());
    EXPECT_TRUE(editor->apply()->isVisible());
}
