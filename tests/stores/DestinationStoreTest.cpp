/*
 * Drives DestinationStore, the list of favorite folders with a default and a last used one,
 * through adding, ordering, saving, loading and following folders that move. Most rules are
 * checked on made-up paths or through a function, passed to the constructor, that decides which
 * folders exist. The tests for moved folders need real ones, because a favorite gets its bookmark
 * from an existing folder. There a fake mount monitor sends a signal, the store looks at the
 * favorites on a worker, and movedFoldersLookedFor tells that the answer has been applied on the
 * main thread. Those tests must therefore run the event loop before they check the new path.
 */
#include "stores/DestinationStore.h"
#include "stores/FolderBookmark.h"
#include "stores/StoreJson.h"

#include "StoreTestSupport.h"
#include "support/InodeReuse.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace {

// Stands in for the platform's mount monitor.
class FakeMounts : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The signals carry no argument, so the store learns that something was mounted or unmounted
    // but not which drive. As the class has Q_OBJECT and lives in a .cpp, the .moc include at the
    // end of the file is needed; without it the signals have no definition and linking fails.
    void mounted();
    void unmounted();
};

// Collects displayName and not the stored name. The two can differ: a name stored as "  Padded  "
// is displayed as "Padded".
QStringList names(const DestinationStore &store)
{
    QStringList result;
    for (const FavoriteDestination &favorite : store.favorites())
        result.append(favorite.displayName());
    return result;
}

} // namespace

TEST(DestinationStore, NormalizesPathsForComparison)
{
    // Trailing and doubled slashes, "." and ".." are resolved and "~" becomes the home folder, but
    // the root keeps its one slash. Two spellings of a path count as the same favorite when they
    // come out equal here.
    struct Case { QString in, out; };
    const Case cases[] = {
        {QStringLiteral("/a/b///"), QStringLiteral("/a/b")}, {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("/a//b"), QStringLiteral("/a/b")},   {QStringLiteral("/a/./b"), QStringLiteral("/a/b")},
        {QStringLiteral("/a/c/../b"), QStringLiteral("/a/b")}, {QStringLiteral("~/x"), QDir::homePath() + QStringLiteral("/x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DestinationStore::normalized(c.in), c.out) << c.in.toStdString();
}

TEST(DestinationStore, AddsOnceByPathWithUniqueDisplayNames)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("destinations.json"));
    DestinationStore store(path);
    const FavoriteDestination footage = store.add(QStringLiteral("/Volumes/Raid/Footage"));
    EXPECT_EQ(store.defaultID(), footage.id) << "the first favorite becomes the default";
    EXPECT_EQ(store.lastUsedID(), std::nullopt);
    // These spellings normalize to the path already in the list, so add returns the existing
    // favorite, ignores the other name it was given, and writes nothing.
    for (const QString &same : {QStringLiteral("/Volumes/Raid/Footage/"), QStringLiteral("/Volumes//Raid/Footage"),
                                QStringLiteral("/Volumes/./Raid/Footage")}) {
        FavoriteDestination again;
        EXPECT_FALSE(writesFile(path, [&] { again = store.add(same, QStringLiteral("Other name")); }));
        EXPECT_EQ(again, footage);
    }
    // With no name given, the last part of the path is used and made unique without regard to
    // case: "footage" meets "Footage" and gets 2, then "FOOTAGE" gets 3.
    store.add(QStringLiteral("/Other/footage"));
    store.add(QStringLiteral("/Third/FOOTAGE"));
    // A name made of a space and a no-break space counts as no name, so the folder's own name is
    // used. That name is then taken, and /x/Blank has to become "Blank 2".
    store.add(QStringLiteral("/Blank"), QStringLiteral(" \u00A0"));
    store.add(QStringLiteral("/x/Blank"));
    store.add(QStringLiteral("/y/Named"), QStringLiteral("  Padded  "));
    EXPECT_EQ(names(store), (QStringList{QStringLiteral("Footage"), QStringLiteral("footage 2"),
                                         QStringLiteral("FOOTAGE 3"), QStringLiteral("Blank"), QStringLiteral("Blank 2"),
                                         QStringLiteral("Padded")}));
    EXPECT_EQ(store.favorites().last().name, QStringLiteral("  Padded  ")) << "the name is stored as given";
    store.rename(footage.id, QStringLiteral("footage 2"));
    EXPECT_EQ(store.favorite(footage.id)->name, QStringLiteral("footage 2")) << "renaming accepts a taken name";
}

TEST(DestinationStore, ChangesWriteOnlyWhenTheyChangeSomething)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("destinations.json"));
    DestinationStore store(path);
    // Real folders are used here, so these favorites carry bookmarks while the saves are being
    // counted.
    const QUuid a = store.add(folder.makeFolder(QStringLiteral("A"))).id;
    const QUuid b = store.add(folder.makeFolder(QStringLiteral("B"))).id;
    // The first favorite added is already the default, so choosing it again changes nothing. An id
    // that is not in the list is ignored as well.
    EXPECT_FALSE(writesFile(path, [&] { store.setDefault(a); }));
    EXPECT_FALSE(writesFile(path, [&] { store.setDefault(QUuid::createUuid()); }));
    EXPECT_TRUE(writesFile(path, [&] { store.setDefault(b); }));
    // No favorite has been used yet, so passing none changes nothing.
    EXPECT_FALSE(writesFile(path, [&] { store.markUsed(std::nullopt); }));
    EXPECT_TRUE(writesFile(path, [&] { store.markUsed(a); }));
    EXPECT_FALSE(writesFile(path, [&] { store.markUsed(a); }));
    // Unlike setDefault, markUsed does not ignore an unknown id: it clears the last used favorite,
    // and that is a change worth saving.
    EXPECT_TRUE(writesFile(path, [&] { store.markUsed(QUuid::createUuid()); })) << "an unknown id clears it";
    EXPECT_EQ(store.lastUsedID(), std::nullopt);
    EXPECT_FALSE(writesFile(path, [&] { store.rename(a, QStringLiteral("A")); }) && store.favorite(a)->name == u"A");
    EXPECT_FALSE(writesFile(path, [&] { store.setPath(a, store.favorite(a)->path); }));
    // An empty set to remove is skipped, but removing an unknown id and moving nothing both save,
    // even though the list stays the same.
    EXPECT_FALSE(writesFile(path, [&] { store.remove({}); }));
    EXPECT_TRUE(writesFile(path, [&] { store.remove({QUuid::createUuid()}); }));
    EXPECT_TRUE(writesFile(path, [&] { store.move({}, 0); }));
}

TEST(DestinationStore, DeletingMovesTheDefaultAndClearsTheLastUsed)
{
    DestinationStore store(std::nullopt);
    const QUuid a = store.add(QStringLiteral("/a")).id;
    const QUuid b = store.add(QStringLiteral("/b")).id;
    const QUuid c = store.add(QStringLiteral("/c")).id;
    // Here a is the default, as the first one added, and c is the last used, so removing both
    // tests the two rules together. The default passes to the favorite that remains, while the
    // last used is cleared and not passed on. Once b goes too, no default is left.
    store.markUsed(c);
    store.remove({a, c});
    EXPECT_EQ(store.defaultID(), b);
    EXPECT_EQ(store.lastUsedID(), std::nullopt);
    store.remove({b});
    EXPECT_EQ(store.defaultID(), std::nullopt);
    EXPECT_TRUE(store.lastError().isEmpty());
}

TEST(DestinationStore, MovesByOffsets)
{
    // The target counts in the list before the move: {0, 1} to 4 lifts out a and b, then inserts
    // them at 4 - 2 = 2, which gives "cdab". A negative target is taken as the start, and position
    // 5 is dropped as there is no such favorite.
    struct Case { std::set<qsizetype> from; qsizetype to; QString order; };
    const Case cases[] = {
        {{0}, 3, QStringLiteral("bcad")}, {{0, 1}, 4, QStringLiteral("cdab")}, {{3}, 0, QStringLiteral("dabc")},
        {{5}, 1, QStringLiteral("abcd")}, {{2}, -4, QStringLiteral("cabd")},
    };
    for (const Case &c : cases) {
        DestinationStore store(std::nullopt);
        for (const char *name : {"a", "b", "c", "d"})
            store.add(u'/' + QString::fromLatin1(name));
        store.move(c.from, c.to);
        EXPECT_EQ(names(store).join(QString()), c.order);
    }
}

TEST(DestinationStore, ChoosesTheLaunchDestination)
{
    QSet<QString> existing;
    // Captures the set by reference, so assigning to existing later changes which folders the
    // store finds, without touching the disk or building a new store.
    auto exists = [&](const QString &path) { return existing.contains(path); };
    {
        // Without favorites the current destination is returned as it is, even though the folder
        // does not exist, and none stays none.
        DestinationStore empty(std::nullopt, {}, std::nullopt, exists);
        EXPECT_EQ(empty.launchDestination(QStringLiteral("/gone")), QStringLiteral("/gone"));
        EXPECT_EQ(empty.launchDestination(std::nullopt), std::nullopt);
    }
    const FavoriteDestination a{QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("/a"), std::nullopt};
    const FavoriteDestination b{QUuid::createUuid(), QStringLiteral("B"), QStringLiteral("/b"), std::nullopt};
    const FavoriteDestination c{QUuid::createUuid(), QStringLiteral("C"), QStringLiteral("/c"), std::nullopt};
    // The folders are added to the set step by step to show the order of preference. The default b
    // wins if it exists, then the last used c, then a favorite that does exist. When none exists,
    // the default is returned all the same. The current path /now is not chosen in any of these
    // steps, since there are favorites.
    DestinationStore store(std::nullopt, {a, b, c}, b.id, exists);
    store.markUsed(c.id);
    EXPECT_EQ(store.launchDestination(QStringLiteral("/now")), QStringLiteral("/b")) << "no folder exists: the default";
    existing = {QStringLiteral("/a")};
    EXPECT_EQ(store.launchDestination(QStringLiteral("/now")), QStringLiteral("/a"));
    existing = {QStringLiteral("/a"), QStringLiteral("/c")};
    EXPECT_EQ(store.launchDestination(QStringLiteral("/now")), QStringLiteral("/c")) << "the last used";
    existing = {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")};
    EXPECT_EQ(store.launchDestination(QStringLiteral("/now")), QStringLiteral("/b"));
}

TEST(DestinationStore, LoadsStrictlyAndRepairsTheDefault)
{
    // Written in upper case because the checks below compare with StoreJson::uuidText, which gives
    // upper case.
    const QString a = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const QString b = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    const QString gone = QStringLiteral("99999999-2222-3333-4444-555555555555");
    const QString favorites = QStringLiteral(R"("favorites":[{"id":"%1","name":"A","path":"/a"},
        {"id":"%2","name":"B","path":"/b","bookmark":"AAEC"}])").arg(a, b);
    // For an unreadable row both ids are expected to be empty and the list to have 0 favorites; a
    // readable row has the two from the text above.
    struct Case { const char *name; QString json; bool readable; std::optional<QString> defaultID, lastUsedID; };
    // The two stored ids are treated differently when they name no favorite. The default is
    // repaired to the first favorite, a, but the last used id is kept as it was read. The refused
    // rows include an id in braces, which QUuid itself would accept, so the reader has to be
    // stricter than QUuid::fromString.
    const Case cases[] = {
        {"default and last used", QStringLiteral(R"({%1,"defaultID":"%2","lastUsedID":"%3"})").arg(favorites, b, gone),
         true, b, gone},
        {"default names no favorite", QStringLiteral(R"({%1,"defaultID":"%2"})").arg(favorites, gone), true, a,
         std::nullopt},
        {"no favorites", QStringLiteral(R"({"defaultID":"%1"})").arg(a), false, std::nullopt, std::nullopt},
        {"id not a UUID", QStringLiteral(R"({"favorites":[{"id":"{%1}","name":"A","path":"/a"}]})").arg(a), false,
         std::nullopt, std::nullopt},
        {"no path", QStringLiteral(R"({"favorites":[{"id":"%1","name":"A"}]})").arg(a), false, std::nullopt,
         std::nullopt},
        {"bookmark not Base64", QStringLiteral(R"({"favorites":[{"id":"%1","name":"A","path":"/a","bookmark":"*"}]})")
                                    .arg(a),
         false, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        const QString path = folder.path(QStringLiteral("destinations.json"));
        StoreFolder::writeBytes(path, c.json.toUtf8());
        // Every folder is said to exist, so the result does not depend on whether /a and /b are on
        // the machine running the test.
        DestinationStore store(path, {}, std::nullopt, [](const QString &) { return true; });
        // True even for a file that could not be read: what counts is that one was there. This is
        // also why migrate declines below, as the user has a list already, if a damaged one.
        EXPECT_TRUE(store.loadedSavedList());
        EXPECT_EQ(store.lastError().isEmpty(), c.readable) << store.lastError().toStdString();
        EXPECT_EQ(store.favorites().size(), c.readable ? 2 : 0);
        // Turns an id into text so that it can be compared with the table, and keeps "none" as
        // none.
        auto text = [](const std::optional<QUuid> &id) {
            return id ? std::optional<QString>(StoreJson::uuidText(*id)) : std::nullopt;
        };
        EXPECT_EQ(text(store.defaultID()), c.defaultID);
        EXPECT_EQ(text(store.lastUsedID()), c.lastUsedID);
        if (c.readable)
            EXPECT_EQ(store.favorites().at(1).bookmark, QByteArray("\x00\x01\x02", 3));
        else
            EXPECT_FALSE(store.migrate(QStringLiteral("/legacy"))) << "a file was there: no first-run migration";
    }
}

TEST(DestinationStore, WritesSortedKeysEscapedSlashesAndReadsBack)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("Orvel/destinations.json"));
    QUuid id;
    {
        DestinationStore store(path);
        id = store.add(folder.makeFolder(QStringLiteral("Footage")), QStringLiteral("Main")).id;
        store.add(QStringLiteral("/not/there"));
        store.markUsed(id);
    }
    const QByteArray bytes = StoreFolder::readBytes(path);
    // Slashes in the JSON text are escaped as "\/", which a JSON parser reads as a plain "/", so
    // the path compares equal once it is loaded again further down.
    EXPECT_TRUE(bytes.contains("\\/Footage\"")) << bytes.constData();
    EXPECT_LT(bytes.indexOf("\"defaultID\""), bytes.indexOf("\"favorites\""));
    EXPECT_LT(bytes.indexOf("\"favorites\""), bytes.indexOf("\"lastUsedID\""));
    // indexOf finds the first occurrence, so these checks compare keys within the first favorite,
    // the one that has a bookmark.
    EXPECT_LT(bytes.indexOf("\"bookmark\""), bytes.indexOf("\"id\""));
    EXPECT_EQ(bytes.count("\"bookmark\""), 1) << "a folder that does not exist gets no bookmark";
    EXPECT_TRUE(bytes.contains(StoreJson::uuidText(id).toUtf8()));

    DestinationStore again(path);
    EXPECT_TRUE(again.lastError().isEmpty());
    EXPECT_EQ(again.favorites().size(), 2);
    EXPECT_EQ(again.favorites().first().path, folder.path(QStringLiteral("Footage")));
    EXPECT_EQ(again.lastUsedID(), id);
    EXPECT_EQ(again.defaultID(), id);
}

TEST(DestinationStore, AdoptsTheLegacyDestinationOnce)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("destinations.json"));
    {
        DestinationStore fresh(path);
        // With no old path, or an empty one, there is nothing to adopt and the answer is false.
        // The path after that becomes a favorite named after its last part, and in an empty list
        // it is made both the default and the last used.
        EXPECT_FALSE(fresh.adoptLegacyDestination(std::nullopt));
        EXPECT_FALSE(fresh.adoptLegacyDestination(QString()));
        EXPECT_TRUE(fresh.adoptLegacyDestination(QStringLiteral("/Volumes/Raid/Old/")));
        ASSERT_EQ(fresh.favorites().size(), 1);
        EXPECT_EQ(fresh.favorites().first().name, QStringLiteral("Old"));
        EXPECT_EQ(fresh.lastUsedID(), fresh.favorites().first().id);
        EXPECT_EQ(fresh.defaultID(), fresh.favorites().first().id);
        // Without its trailing slash the path still normalizes to the favorite adopted before, so
        // the second call adds nothing, returns false and does not save.
        EXPECT_FALSE(writesFile(path, [&] { EXPECT_FALSE(fresh.adoptLegacyDestination(QStringLiteral("/Volumes/Raid/Old"))); }));
    }
    StoreFolder other;
    const QString otherPath = other.path(QStringLiteral("destinations.json"));
    StoreFolder::writeBytes(otherPath, R"({"favorites":[]})");
    DestinationStore loaded(otherPath);
    // migrate and adoptLegacyDestination differ here: the first declines as soon as a saved list
    // exists, while the second still adds the folder.
    EXPECT_FALSE(loaded.migrate(QStringLiteral("/x"))) << "a saved list, even empty, declines the migration";
    EXPECT_TRUE(loaded.adoptLegacyDestination(QStringLiteral("/x")));
    EXPECT_EQ(loaded.lastUsedID(), loaded.favorites().first().id) << "the list was empty before the add";
    // By now /x is in the list and marked as last used, so /y is added without taking that over.
    EXPECT_TRUE(loaded.adoptLegacyDestination(QStringLiteral("/y")));
    EXPECT_EQ(loaded.lastUsedID(), loaded.favorites().first().id) << "a second adoption leaves the last used";
}

TEST(DestinationStore, FollowsAFolderRenamedOnTheSameFileSystem)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("destinations.json"));
    const QString before = folder.makeFolder(QStringLiteral("Clients/Acme/Footage"));
    const QString untouched = folder.makeFolder(QStringLiteral("Other"));
    DestinationStore store(path);
    const QUuid id = store.add(before).id;
    const QUuid otherId = store.add(untouched).id;
    // The bookmark is what leads back to a folder whose path has changed, so without one the rest
    // of the test would mean nothing.
    ASSERT_TRUE(store.favorite(id)->bookmark.has_value());
    const QByteArray oldBookmark = *store.favorite(id)->bookmark;

    FakeMounts mounts;
    store.startWatchingDrives(&mounts);
    store.startWatchingDrives(&mounts); // connects nothing more
    QSignalSpy revisions(&store, &DestinationStore::mountRevisionChanged);

    // The parent is renamed, not the favorite's own folder. A rename on one file system keeps the
    // folder's inode number, but the stored path now leads nowhere.
    ASSERT_TRUE(QDir().rename(folder.path(QStringLiteral("Clients/Acme")), folder.path(QStringLiteral("Clients/Acme 2024"))));
    const QString after = folder.path(QStringLiteral("Clients/Acme 2024/Footage"));
    // The look after a mount is made on a worker; its answer comes back to the main thread.
    const auto lookAfter = [&](void (FakeMounts::*change)()) {
        // The spy is set up before the signal is sent, so that the answer cannot be missed, and
        // wait runs the event loop that delivers it to the main thread.
        QSignalSpy looked(&store, &DestinationStore::movedFoldersLookedFor);
        Q_EMIT(mounts.*change)();
        ASSERT_TRUE(looked.wait(HangLimit::msecs));
    };
    EXPECT_TRUE(writesFile(path, [&] { lookAfter(&FakeMounts::mounted); }));
    // One mount gives a revision of 1 and one signal, although startWatchingDrives was called
    // twice; a second connection would have counted it double.
    EXPECT_EQ(store.mountRevision(), 1);
    EXPECT_EQ(revisions.count(), 1);
    EXPECT_EQ(store.favorite(id)->path, after);
    EXPECT_NE(store.favorite(id)->bookmark, oldBookmark) << "a stale bookmark is renewed";
    EXPECT_EQ(store.favorite(otherId)->path, untouched);

    EXPECT_FALSE(writesFile(path, [&] { lookAfter(&FakeMounts::unmounted); })) << "nothing moved: nothing written";
    // The revision counts mounts and unmounts, not moved folders, so it goes up even when there is
    // nothing to save.
    EXPECT_EQ(store.mountRevision(), 2);

    // A folder that is gone for good keeps its old path, and reads as missing, even when a folder made afterwards
    // took its inode number.
    const quint64 freed = InodeReuse::inodeOf(after);
    // The inode number was read before this, while the folder still existed. If the store went by
    // that number alone, it would now take Stills for the lost folder and point the favorite at
    // it.
    QDir(after).removeRecursively();
    InodeReuse::makeFolderTaking(folder.path(QStringLiteral("Clients/Acme 2024")), QStringLiteral("Stills"), freed);
    EXPECT_FALSE(writesFile(path, [&] { lookAfter(&FakeMounts::mounted); }));
    EXPECT_EQ(store.favorite(id)->path, after);
}

// A favorite on a network folder that stopped answering holds whoever looks at it: after a mount or an unmount the
// favorites are looked at away from the main thread, and a favorite the user changed meanwhile keeps the user's path.
TEST(DestinationStore, LooksForMovedFavoritesAwayFromTheMainThread)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("destinations.json"));
    const QString before = folder.makeFolder(QStringLiteral("Clients/Acme/Footage"));
    // Written by the worker and read by the main thread, hence atomic. They are declared before
    // the store so that they outlive it, since its existence check refers to them.
    std::atomic_bool lookedOnMain = false;
    std::atomic_int looks = 0;
    // Notes the calling thread and counts the call, then gives the real answer, so the store
    // behaves as it would without the counting.
    DestinationStore store(path, {}, std::nullopt, [&](const QString &folderPath) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            lookedOnMain = true;
        ++looks;
        return DestinationStore::directoryExists(folderPath);
    });
    const QUuid id = store.add(before).id;
    FakeMounts mounts;
    store.startWatchingDrives(&mounts);
    ASSERT_TRUE(QDir().rename(folder.path(QStringLiteral("Clients/Acme")), folder.path(QStringLiteral("Clients/Acme 2024"))));

    // Adding the favorite may already have looked at the folder on the main thread, so both are
    // reset and the checks cover just the look after the mount.
    lookedOnMain = false;
    looks = 0;
    QSignalSpy looked(&store, &DestinationStore::movedFoldersLookedFor);
    Q_EMIT mounts.mounted();
    // Control has not returned to the event loop since the signal, so the worker's answer cannot
    // have been applied yet.
    EXPECT_EQ(store.favorite(id)->path, before) << "the answer comes on a later turn of the loop";
    ASSERT_TRUE(looked.wait(HangLimit::msecs));
    // Guards the next check: if no look had been made, "not on the main thread" would hold for no
    // reason.
    EXPECT_GT(looks.load(), 0);
    EXPECT_FALSE(lookedOnMain.load());
    EXPECT_EQ(store.favorite(id)->path, folder.path(QStringLiteral("Clients/Acme 2024/Footage")));

    // The user points the favorite elsewhere while a look is under way: the look's answer does not undo it.
    ASSERT_TRUE(QDir().rename(folder.path(QStringLiteral("Clients/Acme 2024")), folder.path(QStringLiteral("Clients/Acme 2025"))));
    const QString chosen = folder.makeFolder(QStringLiteral("Chosen"));
    // A new spy, so that the wait below is for the second look and not satisfied by the first.
    QSignalSpy lookedAgain(&store, &DestinationStore::movedFoldersLookedFor);
    Q_EMIT mounts.unmounted();
    // Called straight after the signal, with no turn of the event loop between, so the look's
    // answer surely arrives after the user's choice. That answer concerns the folder now under
    // "Acme 2025", and it has to be dropped because the favorite's path has changed since the look
    // began.
    store.setPath(id, chosen);
    ASSERT_TRUE(lookedAgain.wait(HangLimit::msecs));
    EXPECT_EQ(store.favorite(id)->path, chosen);
}

TEST(DestinationStore, AnUnreadableFileIsSetAsideAndAFailedSaveReported)
{
    StoreFolder folder;
    const QString path = folder.path(QStringLiteral("destinations.json"));
    // Valid JSON, but an array where an object is expected, so it counts as unreadable in the same
    // way as damaged text.
    StoreFolder::writeBytes(path, "[]");
    DestinationStore store(path);
    EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Couldn’t read your favorite destinations: ")));
    // The adoption is the first change and so causes the first save. That save sets the unreadable
    // file aside, byte for byte, and its success clears the read error.
    EXPECT_TRUE(store.adoptLegacyDestination(QStringLiteral("/legacy")));
    EXPECT_TRUE(store.lastError().isEmpty());
    ASSERT_EQ(StoreFolder::setAsideCopies(path).size(), 1);
    EXPECT_EQ(StoreFolder::readBytes(folder.path(StoreFolder::setAsideCopies(path).first())), QByteArray("[]"));

    // Saving to this path fails, yet the favorite stays in the list in memory and the message
    // speaks of saving, not of reading.
    DestinationStore blocked(folder.blockedPath(QStringLiteral("destinations.json")));
    blocked.add(QStringLiteral("/a"));
    EXPECT_TRUE(blocked.lastError().startsWith(QStringLiteral("Couldn’t save your favorite destinations: ")));
    EXPECT_EQ(blocked.favorites().size(), 1);
}

#include "DestinationStoreTest.moc"
