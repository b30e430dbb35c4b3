/*
 * Builds a stage with a card, a favorite destination and a planned folder tree, then saves
 * pictures of it in the light and the dark look. One rig serves both looks; for each, a frozen
 * theme is attached, the waits let the reading and the plan arrive, and the theme's clock is run
 * until nothing moves before a picture is taken.
 */
#include "StageRig.h"

#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/FolderLayoutView.h"
#include "ui/destination/NamingSettingsView.h"
#include "ui/theme/ThemeTestSupport.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Pictures of the stage for people to look at, kept in ORVEL_SCREENSHOT_DIR when it names a folder; every run takes
// them, so that the scene they show stays one the stage can reach.
TEST(DestinationScreenshots, StageWithAFavoriteAndTheTreeOpen)
{
    // The fallback folder is removed together with this object, so pictures saved there last no
    // longer than the test.
    const QTemporaryDir scratch;
    const QString chosen = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    const QString out = chosen.isEmpty() ? scratch.path() : chosen;
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    // Five files of 2,500,000 bytes, 12.5 MB in all, spread over two folder trees.
    for (const char *file : {"PRIVATE/M4ROOT/CLIP/C0001.MP4", "PRIVATE/M4ROOT/CLIP/C0002.MP4",
                             "PRIVATE/M4ROOT/CLIP/C0003.MP4", "DCIM/100MSDCF/DSC00012.ARW",
                             "DCIM/100MSDCF/DSC00013.JPG"})
        card.write(QString::fromLatin1(file), QByteArray(2'500'000, 'v'));
    StageRig rig([&](AppModel::Parts &parts, StageRig &r) {
        parts.settings = std::make_unique<AppSettings>(r.defaults.get());
        parts.settings->setSkipShortClips(false);
        r.mounts->add(card.root(), QStringLiteral("A7SIII"));
    });
    ASSERT_TRUE(rig.waitForSession(card.root()));
    rig.model->cardController().session()->setProjectInput(QStringLiteral("Coastline"));

    const QString footage = rig.path(QStringLiteral("Footage"));
    // Folders that are at the destination before any copy.
    for (const char *existing : {"Archive", "Client Review", "Old Projects"})
        QDir().mkpath(footage + u'/' + QString::fromLatin1(existing));
    rig.model->settings().setFolderTemplate(QStringLiteral("{date}/{project}_{camera}"));
    const FavoriteDestination favorite = rig.model->destinations().add(footage, QStringLiteral("Footage"));
    rig.model->destinationController().useFavorite(favorite);

    for (const AppAppearance appearance : {AppAppearance::light, AppAppearance::dark}) {
        FrozenTheme frozen(ThemeID::standard, appearance);
        ThemeEnvironment &environment = *frozen.environment;
        environment.applyToApplication();
        environment.attach(rig.stage.get());
        rig.stage->resize(400, 760);
        rig.stage->show();
        // The folder's reading and the plan arrive on their own time, so each try refreshes the
        // stage; the button shows that the first is there, the panel the second.
        ASSERT_TRUE(waitUntil([&] {
            rig.stage->refreshNow();
            return rig.stage->showButton()->isEnabled() && rig.stage->layoutView()->isVisible();
        }));
        rig.stage->layoutModel().expandAll();
        rig.stage->layoutView()->rebuildNow();
        QCoreApplication::sendPostedEvents();
        // The panel slides in with the plan and the opened rows fade in: the pictures show them at rest.
        frozen.run(1.5);
        // Opacity 1 and offset 0: a picture taken earlier would show the panel faded or out of
        // place.
        ASSERT_EQ(rig.stage->layoutEntrance(), (std::pair<double, qreal>(1, 0)));
        ASSERT_EQ(rig.stage->layoutView()->arrival(), 1.0);
        const QString look = appearance == AppAppearance::light ? QStringLiteral("light") : QStringLiteral("dark");
        EXPECT_TRUE(rig.stage->grab().save(QDir(out).filePath(QStringLiteral("destination-stage-") + look + u".png")));
        EXPECT_TRUE(rig.stage->layoutView()->grab().save(
            QDir(out).filePath(QStringLiteral("folder-tree-palette-") + look + u".png")));

        // Made anew for each look and attached to that look's environment, which ends with the
        // round.
        NamingSettingsView naming(rig.model->settings(), rig.model->cameras());
        environment.attach(&naming);
        naming.show();
        QCoreApplication::sendPostedEvents();
        frozen.run(1.0);
        EXPECT_TRUE(naming.grab().save(QDir(out).filePath(QStringLiteral("naming-tab-") + look + u".png")));
    }
}
