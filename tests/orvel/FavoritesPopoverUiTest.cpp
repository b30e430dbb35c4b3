// The favorites under the destination picker as the executable assembles them: picking one makes its folder the
// destination and closes the list, and the list follows the favorites as they change.
#include "RunningApp.h"
#include "ui/destination/DestinationPicker.h"
#include "ui/destination/FavoriteRow.h"
#include "ui/destination/FavoritesList.h"
#include "ui/main/MainWindow.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

TEST(FavoritesPopover, PickingAFavoriteMakesItTheDestinationAndTheListFollowsTheStore)
{
    QTemporaryDir folders;
    const QString shoot = folders.filePath(QStringLiteral("Shoot"));
    const QString archive = folders.filePath(QStringLiteral("Archive"));
    ASSERT_TRUE(QDir().mkpath(shoot) && QDir().mkpath(archive));
    RunningApp app({{}, [&](AppModel &model) {
                        model.destinations().add(shoot);
                        model.destinations().add(archive);
                        model.settings().setDestinationPath(shoot);
                    }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    auto *picker = app.window->findChild<DestinationPicker *>();
    ASSERT_TRUE(picker);
    picker->showList();
    FavoritesList *list = picker->popover();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    ASSERT_EQ(list->rows().size(), 2);

    FavoriteRow *pick = list->rows().at(1);
    ASSERT_EQ(pick->favorite().path, archive);
    QTest::mouseClick(pick, Qt::LeftButton);
    EXPECT_EQ(app.model->settings().destinationPath(), archive);
    EXPECT_FALSE(list->isVisible());

    // A favorite added elsewhere (the settings window) joins the list at once; the one picked stays the current one.
    const QString third = folders.filePath(QStringLiteral("Third"));
    ASSERT_TRUE(QDir().mkpath(third));
    app.model->destinations().add(third);
    ASSERT_EQ(list->rows().size(), 3);
    EXPECT_TRUE(list->rows().at(1)->isCurrent());
}
