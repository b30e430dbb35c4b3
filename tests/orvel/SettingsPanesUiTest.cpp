// The General and Destinations panes in the settings window the application opens: each writes the application's own
// settings and favorites, and follows them when they change elsewhere.
#include "RunningApp.h"
#include "orvel/AppDelegate.h"
#include "ui/settings/DestinationsSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/StoreList.h"
#include "ui/shell/SettingsHost.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <QToolButton>

namespace {

template<typename Pane>
Pane *openPane(RunningApp &app, SettingsTab tab)
{
    app.delegate->settings().show(tab);
    SettingsWindow *window = app.delegate->settings().window();
    if (!window || !QTest::qWaitForWindowExposed(window, HangLimit::msecs))
        return nullptr;
    return window->findChild<Pane *>();
}

} // namespace

TEST(SettingsPanes, TheGeneralPaneWritesAndFollowsTheApplicationsSettings)
{
    RunningApp app;
    auto *general = openPane<GeneralSettingsView>(app, SettingsTab::general);
    ASSERT_TRUE(general);
    AppSettings &settings = app.model->settings();

    const bool ejecting = settings.ejectAfterOffload();
    general->eject()->click();
    EXPECT_EQ(settings.ejectAfterOffload(), !ejecting);
    settings.setPlaySuccessSound(!settings.playSuccessSound());
    EXPECT_EQ(general->sound()->isChecked(), settings.playSuccessSound());
}

TEST(SettingsPanes, TheDestinationsPaneFollowsAndEditsTheApplicationsFavorites)
{
    QTemporaryDir folders;
    const QString shoot = folders.filePath(QStringLiteral("Shoot"));
    const QString archive = folders.filePath(QStringLiteral("Archive"));
    ASSERT_TRUE(QDir().mkpath(shoot) && QDir().mkpath(archive));
    RunningApp app;
    auto *pane = openPane<DestinationsSettingsView>(app, SettingsTab::destinations);
    ASSERT_TRUE(pane);
    DestinationStore &store = app.model->destinations();

    const FavoriteDestination first = store.add(shoot);
    const FavoriteDestination second = store.add(archive);
    ASSERT_TRUE(pane->row(first.id));
    ASSERT_TRUE(pane->row(second.id));

    pane->list()->selectOnly({second.id});
    ASSERT_TRUE(pane->makeDefaultButton()->isEnabled());
    pane->makeDefaultButton()->click();
    EXPECT_EQ(store.defaultID(), second.id);

    pane->remove(first.id);
    EXPECT_FALSE(store.favorite(first.id));
    EXPECT_FALSE(pane->row(first.id));
}
