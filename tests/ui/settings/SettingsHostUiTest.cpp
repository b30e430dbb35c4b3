#include "SettingsTestRig.h"
#include "ui/settings/PresetSwitcher.h"
#include "ui/shell/SettingsHost.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

TEST(SettingsHost, OpensOneWindowOnTheStoredPaneAndSwitchesItWhenAPaneIsAskedFor)
{
    SettingsRig rig;
    SettingsWindow::Parts parts;
    parts.theme = rig.theme.get();
    SettingsHost host(rig.model(), rig.rig->defaults.get(), parts);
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
    PresetSwitcher switcher(rig.model(), host.router(), [&] { host.show(); });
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
