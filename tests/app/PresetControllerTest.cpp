#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

// Saving the setup names the preset as typed (trimmed of spaces and tabs only) and makes it the one in use; a change
// of the setup marks it edited until the preset is updated from the setup; applying another preset takes its
// templates and its folder, which counts as the favorite used when it is one. Each step reaches the views through
// the signal of what changed: the stored presets, or the setup they are compared with.
TEST(PresetController, SaveEditUpdateAndApplyFollowTheSetup)
{
    ModelRig rig;
    AppModel &model = *rig.model;
    PresetController &presets = model.presetController();
    QSignalSpy stored(&presets, &PresetController::presetsChanged);
    QSignalSpy setup(&presets, &PresetController::currentSetupChanged);

    model.settings().setFolderTemplate(QStringLiteral("{date}"));
    EXPECT_EQ(setup.count(), 1);
    EXPECT_EQ(stored.count(), 0);

    const struct
    {
        QString typed;
        QString saved;
    } names[] = {{QStringLiteral(" \tTrip\t "), QStringLiteral("Trip")},
                 {QStringLiteral("  "), QStringLiteral("New Preset")},
                 {QStringLiteral("Two\nLines "), QStringLiteral("Two\nLines")}};
    for (const auto &name : names) {
        const int before = int(stored.count());
        const OffloadPreset saved = model.presetController().saveCurrentSetupAsPreset(name.typed);
        EXPECT_EQ(saved.name, name.saved);
        EXPECT_EQ(model.presets().activeID(), saved.id);
        EXPECT_EQ(saved.folderTemplate, QStringLiteral("{date}"));
        EXPECT_GT(stored.count(), before);
        EXPECT_FALSE(model.presetController().activePresetIsEdited());
    }
    const QUuid active = *model.presets().activeID();

    model.settings().setFolderTemplate(QStringLiteral("{date}/{project}"));
    EXPECT_TRUE(model.presetController().activePresetIsEdited());
    model.presetController().updateActivePresetFromCurrentSetup();
    EXPECT_FALSE(model.presetController().activePresetIsEdited());
    EXPECT_EQ(model.presets().preset(active)->folderTemplate, QStringLiteral("{date}/{project}"));

    ASSERT_TRUE(QDir(rig.folder.path()).mkpath(QStringLiteral("Trips")));
    const FavoriteDestination trips = model.destinations().add(rig.path(QStringLiteral("Trips")));
    model.destinations().markUsed(std::nullopt);
    OffloadPreset other = model.presets().preset(active).value();
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("Other");
    other.folderTemplate = QStringLiteral("{camera}");
    other.destinationPath = trips.path;
    model.presets().add(other);
    model.presetController().applyPreset(other);
    EXPECT_EQ(model.settings().folderTemplate(), QStringLiteral("{camera}"));
    EXPECT_EQ(model.settings().destinationPath(), trips.path);
    EXPECT_EQ(model.destinations().lastUsedID(), trips.id);
    EXPECT_EQ(model.presets().activeID(), other.id);
    EXPECT_FALSE(model.presetController().activePresetIsEdited());
}

// Built from its parts alone, beside the destination and card controllers it names: a preset made of the setup is
// stored and in use, a change of the setup edits it, applying a preset uses its folder as a favorite is used, and
// nothing is applied while an offload runs. Without a session no camera is chosen.
TEST(PresetController, BuiltAloneItSavesAppliesAndSeesTheSetupEdited)
{
    ControllerParts parts;
    DestinationController destination(parts.destinationParts());
    CardController cards(parts.cardParts());
    int camerasChosen = 0;
    PresetController presets({parts.settings, parts.presets, parts.destinations, parts.cameras, destination, cards,
                              [&](const std::optional<QUuid> &) { ++camerasChosen; }, parts.isBusy()});
    QSignalSpy setup(&presets, &PresetController::currentSetupChanged);
    const OffloadPreset saved = presets.saveCurrentSetupAsPreset(QStringLiteral(" Mine "));
    EXPECT_EQ(saved.name, QStringLiteral("Mine"));
    EXPECT_EQ(parts.presets.activeID(), saved.id);
    EXPECT_FALSE(presets.activePresetIsEdited());
    parts.settings.setQuickDump(!parts.settings.quickDump());
    EXPECT_EQ(setup.count(), 1);
    EXPECT_TRUE(presets.activePresetIsEdited());

    ASSERT_TRUE(QDir(parts.folder.path()).mkpath(QStringLiteral("Trips")));
    const FavoriteDestination trips = parts.destinations.add(parts.path(QStringLiteral("Trips")));
    parts.destinations.markUsed(std::nullopt);
    OffloadPreset other = saved;
    other.id = QUuid::createUuid();
    other.destinationPath = trips.path;
    other.cameraID = parts.cameras.add(QStringLiteral("Body"), QStringLiteral("B")).id;
    parts.presets.add(other);
    parts.busy = true;
    presets.applyPreset(other);
    EXPECT_EQ(parts.presets.activeID(), saved.id) << "not while an offload runs";
    parts.busy = false;
    presets.applyPreset(other);
    EXPECT_EQ(parts.presets.activeID(), other.id);
    EXPECT_EQ(parts.settings.destinationPath(), trips.path);
    EXPECT_EQ(parts.destinations.lastUsedID(), trips.id);
    EXPECT_FALSE(presets.activePresetIsEdited());
    EXPECT_EQ(camerasChosen, 0) << "no session to choose it for";
}

// A preset made of the setup keeps its destination's drive and the folder's place on it: when the drive comes back
// under another mount point and the destination follows it there, as the destination controller records it (the new
// path, then the bookmark it found the folder by), the preset is not edited.
TEST(PresetController, TheDestinationsDriveUnderAnotherMountPointIsNoEdit)
{
    ControllerParts parts;
    DestinationController destination(parts.destinationParts());
    CardController cards(parts.cardParts());
    PresetController presets({parts.settings, parts.presets, parts.destinations, parts.cameras, destination, cards,
                              {}, parts.isBusy()});
    const auto seenAt = [](const QString &mountPoint) {
        return QStringLiteral(R"({"mountPoint":"%1","pathInFileSystem":"/Offloads","inode":"12",)"
                              R"("fileSystemType":"exfat","fileSystemUuid":"1234-ABCD"})")
            .arg(mountPoint)
            .toUtf8();
    };
    const QString before = QStringLiteral("/media/u/UBDEST/Offloads");
    parts.settings.setDestinationPath(before);
    parts.settings.setDestinationBookmark(before, seenAt(QStringLiteral("/media/u/UBDEST")));
    const OffloadPreset saved = presets.saveCurrentSetupAsPreset(QStringLiteral("Film Shoot"));
    EXPECT_EQ(saved.destinationBookmark, seenAt(QStringLiteral("/media/u/UBDEST")));

    QSignalSpy setup(&presets, &PresetController::currentSetupChanged);
    const QString after = QStringLiteral("/media/u/UBDEST1/Offloads");
    parts.settings.setDestinationPath(after);
    parts.settings.setDestinationBookmark(after, seenAt(QStringLiteral("/media/u/UBDEST1")));
    EXPECT_GE(setup.count(), 2) << "told of the path and of the bookmark";
    EXPECT_FALSE(presets.activePresetIsEdited());
}
