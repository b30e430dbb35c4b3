#include "ControllerFixture.h"
#include "support/InodeReuse.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <mutex>

namespace {

struct Choice
{
    const char *name;
    // Acts on the model; `favorite` lies in `folders`/favorite, `folders`/other exists, `folders`/gone does not.
    std::function<void(AppModel &, FakeWindows &, const FavoriteDestination &favorite, const QString &folders)> act;
    const char *destination; // the folder in use afterwards, in `folders`
    bool favoriteUsed;       // the favorite ends up as the last used one
};

} // namespace

// Each way of choosing the destination leaves the same two facts behind: the folder the next offload copies to and the
// favorite it counts as used (which decides the launch destination). A folder that is not there is never taken.
TEST(DestinationController, EachWayOfChoosingSetsTheFolderAndTheFavoriteUsed)
{
    const QList<Choice> choices = {
        {"favorite",
         [](AppModel &m, FakeWindows &, const FavoriteDestination &f, const QString &) { m.destinationController().useFavorite(f); },
         "favorite", true},
        {"favoriteWhoseFolderIsGone",
         [](AppModel &m, FakeWindows &, const FavoriteDestination &f, const QString &folders) {
             FavoriteDestination gone = f;
             gone.path = folders + QStringLiteral("/gone");
             m.destinationController().useFavorite(gone);
         },
         "start", false},
        {"droppedFavoriteFolder",
         [](AppModel &m, FakeWindows &, const FavoriteDestination &f, const QString &) {
             EXPECT_TRUE(m.destinationController().useDroppedFolder(f.path + u'/'));
         },
         "favorite", true},
        {"droppedOtherFolder",
         [](AppModel &m, FakeWindows &, const FavoriteDestination &, const QString &folders) {
             EXPECT_TRUE(m.destinationController().useDroppedFolder(folders + QStringLiteral("/other/")));
         },
         "other", false},
        {"droppedMissingFolder",
         [](AppModel &m, FakeWindows &, const FavoriteDestination &, const QString &folders) {
             EXPECT_FALSE(m.destinationController().useDroppedFolder(folders + QStringLiteral("/gone")));
         },
         "start", false},
        {"chosenFavoriteFolder",
         [](AppModel &m, FakeWindows &w, const FavoriteDestination &f, const QString &) {
             w.chosenFolder = f.path;
             m.destinationController().chooseOtherDestination();
         },
         "favorite", true},
        {"chosenOtherFolder",
         [](AppModel &m, FakeWindows &w, const FavoriteDestination &, const QString &folders) {
             w.chosenFolder = folders + QStringLiteral("/other");
             m.destinationController().chooseOtherDestination();
         },
         "other", false},
    };
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.name);
        ModelRig rig;
        const QString folders = rig.folder.path();
        for (const char *name : {"favorite", "other", "start"})
            ASSERT_TRUE(QDir(folders).mkpath(QString::fromLatin1(name)));
        AppModel &model = *rig.model;
        const FavoriteDestination favorite = model.destinations().add(folders + QStringLiteral("/favorite"));
        model.settings().setDestinationPath(folders + QStringLiteral("/start"));
        model.destinations().markUsed(std::nullopt);
        QSignalSpy changed(&model.destinationController(), &DestinationController::destinationChanged);

        choice.act(model, rig.windows, favorite, folders);
        EXPECT_EQ(model.settings().destinationPath(), folders + u'/' + QString::fromLatin1(choice.destination));
        EXPECT_EQ(model.destinations().lastUsedID(), choice.favoriteUsed ? std::optional(favorite.id) : std::nullopt);
        const bool moved = QString::fromLatin1(choice.destination) != u"start";
        EXPECT_EQ(!changed.isEmpty(), moved || choice.favoriteUsed);
    }
}

// Adding the folder in use makes it a favorite and the one used; without a folder there is nothing to add.
TEST(DestinationController, TheFolderInUseBecomesTheFavoriteUsed)
{
    ModelRig rig;
    AppModel &model = *rig.model;
    model.settings().setDestinationPath(std::nullopt);
    model.destinationController().addCurrentDestinationToFavorites();
    EXPECT_TRUE(model.destinations().favorites().isEmpty());

    ASSERT_TRUE(QDir(rig.folder.path()).mkpath(QStringLiteral("Footage")));
    model.settings().setDestinationPath(rig.path(QStringLiteral("Footage")));
    model.destinationController().addCurrentDestinationToFavorites();
    ASSERT_EQ(model.destinations().favorites().size(), 1);
    EXPECT_EQ(model.destinations().favorites().first().path, rig.path(QStringLiteral("Footage")));
    EXPECT_EQ(model.destinations().lastUsedID(), model.destinations().favorites().first().id);
}

// Built from its parts alone: the destination is read into the one cache of facts that the favorites share, a mount
// change reads it once more, and nothing is chosen while an offload runs.
TEST(DestinationController, BuiltAloneItReadsTheDestinationIntoTheSharedCacheOncePerMountChange)
{
    ControllerParts parts;
    std::atomic_int reads{0};
    DestinationController destination(parts.destinationParts([&reads](const QString &path) {
        ++reads;
        return DestinationFacts::read(path);
    }));
    ASSERT_TRUE(QDir(parts.folder.path()).mkpath(QStringLiteral("Footage")));
    const QString footage = parts.path(QStringLiteral("Footage"));
    parts.settings.setDestinationPath(footage);
    ASSERT_TRUE(waitUntil([&] { return destination.facts().has_value(); }));
    EXPECT_TRUE(destination.facts()->isDirectory);
    EXPECT_EQ(destination.factsPath(), footage);
    EXPECT_EQ(destination.readings().known(footage), destination.facts()) << "the favorites read the same facts";
    ASSERT_TRUE(waitUntil([&] { return destination.readings().pending() == 0; }));
    const int before = reads;

    ModelMountSource drives;
    parts.destinations.startWatchingDrives(&drives);
    Q_EMIT drives.mounted(QStringLiteral("/media/someone/Drive"));
    ASSERT_TRUE(waitUntil([&] { return reads > before && destination.readings().pending() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.load(), before + 1) << "a mount change reads the destination once";

    const FavoriteDestination other = parts.destinations.add(parts.folder.path());
    parts.busy = true;
    destination.useFavorite(other);
    EXPECT_EQ(parts.settings.destinationPath(), footage) << "not while an offload runs";
    parts.busy = false;
    destination.useFavorite(other);
    EXPECT_EQ(parts.settings.destinationPath(), parts.folder.path());
}

// While an offload is ready, what the destination's folders hold is watched so that the names shown are planned again:
// a change inside the destination tells of it, one beside it (the settings or the ledger saved in the folder above)
// does not, and a folder of the plan watched only after the plan was made tells of a name the plan chose there that is
// taken by then.
TEST(DestinationController, WhileReadyWhatTheDestinationsFoldersHoldIsToldAndNothingBesideThem)
{
    ControllerParts parts;
    DestinationController destination(parts.destinationParts());
    const QString footage = parts.path(QStringLiteral("Footage"));
    ASSERT_TRUE(QDir().mkpath(footage));
    ASSERT_TRUE(QDir(footage).mkpath(QStringLiteral("Shoot/JPG")));
    QFile taken(footage + QStringLiteral("/Shoot/JPG/Shoot_0002.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    parts.settings.setDestinationPath(footage);
    ASSERT_TRUE(waitUntil([&] { return destination.facts().has_value(); }));
    destination.followReadiness(true);
    QSignalSpy contents(&destination, &DestinationController::contentsChanged);

    // Both changes are queued before the watcher reads them, so they arrive in one reading, the one beside first.
    QFile beside(parts.path(QStringLiteral("Orvel.conf")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    ASSERT_EQ(beside.write("saved"), 5);
    beside.close();
    ASSERT_TRUE(QDir(footage).mkdir(QStringLiteral("Made")));
    ASSERT_TRUE(waitUntil([&] { return !contents.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(contents.count(), 1) << "the folder made inside, not the file saved beside";

    // A plan into a folder that already holds one of its names, watched only now.
    QList<PlannedFile> plan;
    for (const char *name : {"Shoot_0001.jpg", "Shoot_0002.jpg"}) {
        PlannedFile file;
        file.folder = QStringLiteral("Shoot/JPG");
        file.fileName = QString::fromLatin1(name);
        plan << file;
    }
    contents.clear();
    destination.watchPlan(plan);
    EXPECT_TRUE(contents.wait(HangLimit::msecs)) << "a name planned is taken";
}

// The destination's drive is known by its file system's UUID. While another drive of its label stands at the mount
// point it had, holding a folder at the destination's path, that folder is not the destination: it reads as not
// connected, and as connected again once the destination's own drive holds the path. (The drives are faked by the
// UUID each reading finds at the folder; the system test with two exFAT drives of one label shows the same.)
TEST(DestinationController, AFolderAtTheDestinationsPathOnAnotherDriveIsNotConnected)
{
    ControllerParts parts;
    const auto drive = std::make_shared<QString>(QStringLiteral("1111-AAAA"));
    const auto lock = std::make_shared<std::mutex>();
    DestinationController::Parts destinationParts = parts.destinationParts();
    destinationParts.driveUuid = [drive, lock](const QString &) {
        const std::lock_guard locked(*lock);
        return *drive;
    };
    DestinationController destination(std::move(destinationParts));
    ASSERT_TRUE(QDir(parts.folder.path()).mkpath(QStringLiteral("dest")));
    const QString dest = parts.path(QStringLiteral("dest"));
    parts.settings.setDestinationPath(dest);
    parts.settings.setDestinationBookmark(dest, QByteArrayLiteral(R"({"fileSystemUuid":"1111-AAAA"})"));
    const auto readsConnected = [&](const QString &uuid) {
        {
            const std::lock_guard locked(*lock);
            *drive = uuid;
        }
        destination.refresh();
        EXPECT_TRUE(waitUntil([&] { return !destination.readings().isReading(dest); }));
        return destination.factsPath() == dest && destination.facts() && destination.facts()->isDirectory;
    };
    EXPECT_TRUE(readsConnected(QStringLiteral("1111-aaaa")));
    EXPECT_FALSE(readsConnected(QStringLiteral("2222-BBBB"))) << "another drive's folder reads as the destination";
    EXPECT_FALSE(readsConnected(QString())) << "a folder on a drive without a UUID reads as the destination";
    EXPECT_TRUE(readsConnected(QStringLiteral("1111-AAAA")));
}

// A destination deleted, and a folder made afterwards that took its inode number (ext4 gives a freed number to the
// next folder made): a drive that comes does not move the destination into that folder. It stays where it was and
// reads as not connected, as any deleted destination does, which is the sentence the offload bar shows.
TEST(DestinationController, ADeletedDestinationIsNotFollowedIntoTheFolderThatTookItsNumber)
{
    ControllerParts parts;
    DestinationController destination(parts.destinationParts());
    const QString footage = parts.path(QStringLiteral("Clients/Footage"));
    ASSERT_TRUE(QDir().mkpath(footage));
    parts.settings.setDestinationPath(footage);
    ASSERT_TRUE(waitUntil([&] { return parts.settings.destinationBookmark().has_value(); }));

    const quint64 freed = InodeReuse::inodeOf(footage);
    ASSERT_TRUE(QDir(footage).removeRecursively());
    if (!InodeReuse::makeFolderTaking(parts.path(QStringLiteral("Clients")), QStringLiteral("Stills"), freed)) {
        // The file system did not give the number out again in time: the bookmark is pointed at a folder made instead.
        const QString stills = parts.path(QStringLiteral("Clients/Stills"));
        ASSERT_TRUE(QDir().mkpath(stills));
        QJsonObject bookmark = QJsonDocument::fromJson(*parts.settings.destinationBookmark()).object();
        bookmark.insert(QStringLiteral("inode"), QString::number(InodeReuse::inodeOf(stills)));
        parts.settings.setDestinationBookmark(footage, QJsonDocument(bookmark).toJson(QJsonDocument::Compact));
    }

    ModelMountSource drives;
    parts.destinations.startWatchingDrives(&drives);
    QSignalSpy looked(&destination, &DestinationController::destinationDriveLookedFor);
    Q_EMIT drives.mounted(QStringLiteral("/media/someone/Drive"));
    ASSERT_TRUE(looked.wait(HangLimit::msecs)) << "the look for the destination's folder never ended";
    EXPECT_EQ(parts.settings.destinationPath(), footage);
    EXPECT_TRUE(waitUntil(
        [&] { return destination.factsPath() == footage && destination.facts() && !destination.facts()->isDirectory; }))
        << "the destination reads as connected";
}
