#include "scanning/CardInventory.h"
#include "scanning/CopyPlaces.h"
#include "scanning/Ledger.h"
#include "scanning/LedgerReader.h"
#include "scanning/LedgerWriter.h"

#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

MountEntry mountAt(const QString &mountPoint, const QString &source, const QString &root = QStringLiteral("/"))
{
    MountEntry entry;
    entry.mountPoint = mountPoint;
    entry.source = source;
    entry.root = root;
    return entry;
}

// Mounts whose UUID is their source's name after "/dev/" ("/dev/AAAA" is the file system "AAAA"); "none" has none.
CopyPlaces placesOf(const QList<MountEntry> &mounts)
{
    return CopyPlaces(mounts, [](const MountEntry &mount) {
        return mount.source.startsWith(QLatin1String("/dev/")) ? mount.source.mid(5) : QString();
    });
}

Clip cardFile(const QString &relative, qint64 size)
{
    Clip c;
    c.relativePath = relative;
    c.url = QStringLiteral("/media/root/CARD/") + relative;
    c.size = size;
    c.modificationDate = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return c;
}

LedgerEntry copyOf(const Clip &clip, const QString &destination, const QString &card = QStringLiteral("CARD-ID"))
{
    return LedgerEntry{clip.ledgerKey(card), QStringLiteral("CARD"), clip.relativePath, destination, clip.size,
                       QString(64, u'0'), QDateTime::fromSecsSinceEpoch(1700000100, Qt::UTC)};
}

} // namespace

// A place is the folder resolved and the file system's own path: any spelling of the folder gives the one place, and
// the mount point it was reached through does not count.
TEST(CopyPlaces, OneFolderSpeltAnyWayIsOnePlace)
{
    TestTree tree;
    tree.write(QStringLiteral("drive/dest/a.jpg"), "a");
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("drive/dest")), tree.path(QStringLiteral("link"))));
    const CopyPlaces places = placesOf({mountAt(QStringLiteral("/"), QStringLiteral("rootfs")),
                                        mountAt(tree.path(QStringLiteral("drive")), QStringLiteral("/dev/AAAA"))});
    const CopyPlaces::Place expected{QStringLiteral("uuid:AAAA"), QStringLiteral("/dest/a.jpg")};
    for (const QString &spelling : {QStringLiteral("drive/dest/a.jpg"), QStringLiteral("link/a.jpg"),
                                    QStringLiteral("drive//dest/./a.jpg"), QStringLiteral("drive/x/../dest/a.jpg")})
        EXPECT_EQ(places.placeOf(tree.root() + u'/' + spelling), expected) << spelling.toStdString();
    // A file system without a UUID is known by its mount point, as a favorite folder is followed.
    EXPECT_EQ(places.placeOf(tree.path(QStringLiteral("other.jpg"))),
              (CopyPlaces::Place{QStringLiteral("mount:/"), tree.path(QStringLiteral("other.jpg"))}));
    EXPECT_EQ(places.placeOf(tree.path(QStringLiteral("gone/a.jpg"))), std::nullopt); // no folder to resolve
}

// The drive came back under another mount point (another drive of its name took the first one): its copies are
// looked for where it is now, and a folder of its old mount point's name on another file system holds none of them.
TEST(CopyPlaces, ACopyIsLookedForWhereItsDriveIsNow)
{
    const Clip photo = cardFile(QStringLiteral("DCIM/IMG_0001.JPG"), 500);
    LedgerEntry entry = copyOf(photo, QStringLiteral("/media/u/BACKUP/dest/IMG_0001.JPG"));
    entry.copyFileSystem = QStringLiteral("uuid:AAAA");
    entry.copyPathInFileSystem = QStringLiteral("/dest/IMG_0001.JPG");
    const QHash<QString, LedgerEntry> entries{{entry.sourceKey, entry}};
    const auto disk = [](const QString &path) -> std::optional<CopyLook> {
        if (path.endsWith(QLatin1String("/dest/IMG_0001.JPG")))
            return CopyLook{500, 0};
        return std::nullopt;
    };
    const struct
    {
        const char *what;
        QList<MountEntry> mounts;
        bool offloaded;
        std::optional<QString> copiesFolder;
    } cases[] = {
        {"at its mount point", {mountAt(QStringLiteral("/media/u/BACKUP"), QStringLiteral("/dev/AAAA"))}, true,
         QStringLiteral("/media/u/BACKUP/dest")},
        {"at another mount point, another drive of its name at the first",
         {mountAt(QStringLiteral("/media/u/BACKUP"), QStringLiteral("/dev/BBBB")),
          mountAt(QStringLiteral("/media/u/BACKUP1"), QStringLiteral("/dev/AAAA"))},
         true, QStringLiteral("/media/u/BACKUP1/dest")},
        {"not mounted, another drive of its name at its mount point",
         {mountAt(QStringLiteral("/media/u/BACKUP"), QStringLiteral("/dev/BBBB"))}, false, std::nullopt},
        {"not mounted, a folder of its name left on the system drive", {mountAt(QStringLiteral("/"), QStringLiteral("/dev/ROOT"))},
         false, std::nullopt},
    };
    for (const auto &c : cases) {
        const CopyPlaces places = placesOf(c.mounts);
        const CardInventory inventory =
            CardInventory::classify({photo}, QStringLiteral("CARD-ID"), entries, disk, &places);
        EXPECT_EQ(inventory.offloaded.size(), c.offloaded ? 1 : 0) << c.what;
        EXPECT_EQ(inventory.missing.size(), c.offloaded ? 0 : 1) << c.what;
        EXPECT_EQ(inventory.copiesFolder, c.copiesFolder) << c.what;
    }
}

// Two entries of a ledger recorded before copies' times were kept, both at one path (the earlier file's copy was
// culled, the later file's copy took its name): the earlier file stays without a copy whatever later happens to the
// later file's entries, which the ledger recorded after.
TEST(CopyPlaces, OnlyTheNewestEntryRecordedAtAPlaceCounts)
{
    const Clip culled = cardFile(QStringLiteral("DCIM/IMG_0007.JPG"), 500);
    const Clip later = cardFile(QStringLiteral("DCIM/IMG_0011.JPG"), 500);
    const QString path = QStringLiteral("/media/u/BACKUP/dest/IMG_0007.JPG");
    const auto disk = [](const QString &) { return std::optional<CopyLook>(CopyLook{500, 0}); };
    const struct
    {
        const char *what;
        std::function<void(Ledger &)> then;
    } cases[] = {
        {"as recorded", [](Ledger &) {}},
        {"the later card forgotten", [](Ledger &ledger) { ledger.forget(QStringLiteral("LATER-ID")); }},
        {"the later file's entry forgotten",
         [&](Ledger &ledger) { ledger.forget(ledger.entriesByKey().value(later.ledgerKey(QStringLiteral("LATER-ID")))); }},
        {"the later file copied again elsewhere",
         [&](Ledger &ledger) {
             ledger.add(copyOf(later, QStringLiteral("/media/u/BACKUP/dest/IMG_0007_2.JPG"), QStringLiteral("LATER-ID")),
                        false);
         }},
    };
    for (const auto &c : cases) {
        TestTree tree;
        const QString file = tree.path(QStringLiteral("ledger.json"));
        {
            // The later entry's clock reads earlier: a clock set back says nothing about the order.
            LedgerEntry second = copyOf(later, path, QStringLiteral("LATER-ID"));
            second.offloadedAt = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(LedgerWriter::encode({copyOf(culled, path), second}));
        }
        const auto missing = [&](const Ledger &ledger) {
            return relativePathsOf(
                CardInventory::classify({culled}, QStringLiteral("CARD-ID"), ledger.entriesByKey(), disk).missing);
        };
        {
            Ledger ledger(file);
            c.then(ledger);
            ASSERT_TRUE(ledger.waitForSaved());
            EXPECT_EQ(missing(ledger), QStringList{culled.relativePath}) << c.what;
        }
        EXPECT_EQ(missing(Ledger(file)), QStringList{culled.relativePath}) << c.what << ", read again";
    }
}

// The same rule for entries that know their places: one place, however it was reached, holds one copy, the one
// recorded last; one path on two drives is two places; an entry that knows no place is compared by its path with any
// other. Forgetting the later card gives the earlier file no copy back.
TEST(CopyPlaces, OnlyTheNewestEntryRecordedAtAPlaceCountsWhereEntriesKnowTheirPlaces)
{
    const Clip culled = cardFile(QStringLiteral("DCIM/IMG_0007.JPG"), 500);
    const Clip later = cardFile(QStringLiteral("DCIM/IMG_0011.JPG"), 500);
    const QString path = QStringLiteral("/media/u/BACKUP/dest/IMG_0007.JPG");
    const QString otherMount = QStringLiteral("/media/u/BACKUP1/dest/IMG_0007.JPG");
    const auto at = [](LedgerEntry entry, const char *fileSystem) {
        if (fileSystem) {
            entry.copyFileSystem = QLatin1String(fileSystem);
            entry.copyPathInFileSystem = QStringLiteral("/dest/IMG_0007.JPG");
        }
        return entry;
    };
    const struct
    {
        const char *what;
        const char *earlierPlace;
        QString laterPath;
        const char *laterPlace;
        bool taken;
    } cases[] = {
        {"one place reached through another mount point", "uuid:AAAA", otherMount, "uuid:AAAA", true},
        {"one path on two drives", "uuid:AAAA", path, "uuid:BBBB", false},
        {"the later entry knows no place, one path", "uuid:AAAA", path, nullptr, true},
        {"the earlier entry knows no place, one path", nullptr, path, "uuid:AAAA", true},
        {"the earlier entry knows no place, another path to its place", nullptr, otherMount, "uuid:AAAA", false},
    };
    for (const auto &c : cases) {
        for (const bool forgetLater : {false, true}) {
            TestTree tree;
            const QString file = tree.path(QStringLiteral("ledger.json"));
            {
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(LedgerWriter::encode({at(copyOf(culled, path), c.earlierPlace),
                                                at(copyOf(later, c.laterPath, QStringLiteral("LATER-ID")), c.laterPlace)}));
            }
            const QString key = culled.ledgerKey(QStringLiteral("CARD-ID"));
            {
                Ledger ledger(file);
                if (forgetLater)
                    ledger.forget(QStringLiteral("LATER-ID"));
                ASSERT_TRUE(ledger.waitForSaved());
                EXPECT_EQ(ledger.entriesByKey().value(key).copyPlaceTakenLater, c.taken)
                    << c.what << (forgetLater ? ", the later card forgotten" : "");
            }
        }
    }
}

// What the ledger keeps of a copy's place survives its file, and a file written before it was kept still reads.
TEST(CopyPlaces, TheLedgerFileKeepsPlacesAndReadsEntriesWithout)
{
    const Clip photo = cardFile(QStringLiteral("DCIM/IMG_0001.JPG"), 500);
    LedgerEntry placed = copyOf(photo, QStringLiteral("/media/u/BACKUP/dest/IMG_0001.JPG"));
    placed.copyFileSystem = QStringLiteral("uuid:AAAA");
    placed.copyPathInFileSystem = QStringLiteral("/dest/IMG_0001.JPG");
    LedgerEntry taken = copyOf(photo, QStringLiteral("/elsewhere/IMG_0001.JPG"), QStringLiteral("OTHER"));
    taken.copyPlaceTakenLater = true;
    const LedgerEntry old = copyOf(photo, QStringLiteral("/old/IMG_0001.JPG"), QStringLiteral("OLD"));
    const Expected<QList<LedgerEntry>> read = LedgerReader::decode(LedgerWriter::encode({placed, taken, old}));
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, (QList<LedgerEntry>{placed, taken, old}));
    EXPECT_FALSE(LedgerWriter::encode({old}).contains("copyFileSystem"));
    const Expected<QList<LedgerEntry>> odd = LedgerReader::decode(
        R"([{"cardName":"C","copyFileSystem":7,"copyPathInFileSystem":null,"copyPlaceTakenLater":"yes",)"
        R"("destinationPath":"/d/a","offloadedAt":"2025-03-14T09:26:53Z","sha256":"00","size":5,"sourceKey":"k",)"
        R"("sourceRelativePath":"a"}])");
    ASSERT_TRUE(odd) << odd.error().toStdString();
    EXPECT_TRUE(odd->first().placeKey().isEmpty());
    EXPECT_FALSE(odd->first().copyPlaceTakenLater);
}

// An entry recorded before places were kept gets its place once its copy is found at its path with the time it was
// verified with. Never by size alone: another drive of its drive's name, mounted where that one was, may hold a file of
// the copy's name and size (a decoy), and its place would stand for the copy's for good. None when nothing is there.
TEST(CopyPlaces, AnOldEntryGetsItsPlaceOnceItsCopyIsFoundWithItsTime)
{
    TestTree tree;
    const QString there = tree.write(QStringLiteral("drive/dest/a.jpg"), QByteArray(500, 'a'));
    tree.write(QStringLiteral("drive/dest/c.jpg"), QByteArray(500, 'c'));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("drive")), tree.path(QStringLiteral("link"))));
    const CopyPlaces places = placesOf({mountAt(QStringLiteral("/"), QStringLiteral("rootfs")),
                                        mountAt(tree.path(QStringLiteral("drive")), QStringLiteral("/dev/AAAA"))});
    Ledger ledger(tree.path(QStringLiteral("ledger.json")));
    const QString timed = tree.path(QStringLiteral("link/dest/a.jpg"));
    ledger.add(withCopyTime(copyOf(cardFile(QStringLiteral("a.jpg"), 500), timed), CopyLook::at(timed)), false);
    ledger.add(copyOf(cardFile(QStringLiteral("b.jpg"), 500), tree.path(QStringLiteral("drive/dest/b.jpg"))), false);
    ledger.add(copyOf(cardFile(QStringLiteral("c.jpg"), 500), tree.path(QStringLiteral("drive/dest/c.jpg"))), false);
    EXPECT_EQ(ledger.notePlaces(places), 1);
    const QList<LedgerEntry> entries = ledger.entries();
    EXPECT_EQ(entries.at(0).placeKey(), QStringLiteral("uuid:AAAA") + QChar(u'\0') + QStringLiteral("/dest/a.jpg"));
    EXPECT_TRUE(entries.at(1).placeKey().isEmpty()) << "no copy there";
    EXPECT_TRUE(entries.at(2).placeKey().isEmpty()) << "a file of its size, but no time to know it by";
    EXPECT_EQ(places.whereNow(entries.at(0)), there);
    EXPECT_EQ(ledger.notePlaces(places), 0);
}

// The card's own file system, known by its UUID, is never kept as the place of a copy, whichever way the place would
// come: found for an old entry whose copy is at its path with its time, or handed to the ledger by the check before an
// erase. A copy there is on the card (a second device of the card's image, a view of a folder on it), and a place kept
// there would make the card its own copy's drive for good. Another drive's place is kept either way.
TEST(CopyPlaces, TheCardsOwnFileSystemIsNeverKeptAsACopysPlace)
{
    const struct
    {
        const char *what;
        const char *drive; // the UUID of the drive that holds the copy
        bool kept;
    } cases[] = {
        {"a drive of its own", "AAAA", true},
        {"the card's own file system", "CARD-ID", false},
    };
    for (const auto &c : cases) {
        TestTree tree;
        const QString copy = tree.write(QStringLiteral("drive/dest/a.jpg"), QByteArray(500, 'a'));
        const CopyPlaces places =
            placesOf({mountAt(QStringLiteral("/"), QStringLiteral("rootfs")),
                      mountAt(tree.path(QStringLiteral("drive")), QStringLiteral("/dev/") + QLatin1String(c.drive))});
        const LedgerEntry old = withCopyTime(copyOf(cardFile(QStringLiteral("a.jpg"), 500), copy), CopyLook::at(copy));
        ASSERT_TRUE(old.sourceKey.startsWith(QLatin1String("CARD-ID|"))) << old.sourceKey.toStdString();
        const QString kept = c.kept ? QStringLiteral("uuid:") + QLatin1String(c.drive) : QString();

        LedgerEntry noted = old;
        EXPECT_EQ(notePlace(noted, places), c.kept) << c.what;
        EXPECT_EQ(noted.copyFileSystem, kept) << c.what;

        for (const bool checked : {false, true}) {
            Ledger ledger(tree.path(checked ? QStringLiteral("checked.json") : QStringLiteral("found.json")));
            ledger.add(old, false);
            LedgerEntry placed = ledger.entries().constFirst();
            placed.copyFileSystem = QStringLiteral("uuid:") + QLatin1String(c.drive);
            placed.copyPathInFileSystem = QStringLiteral("/dest/a.jpg");
            EXPECT_EQ(checked ? ledger.notePlaces(QList<LedgerEntry>{placed}) : ledger.notePlaces(places),
                      c.kept ? 1 : 0)
                << c.what << (checked ? ", from the check" : ", found");
            EXPECT_EQ(ledger.entries().constFirst().copyFileSystem, kept)
                << c.what << (checked ? ", from the check" : ", found");
            EXPECT_TRUE(ledger.waitForSaved());
        }
    }
}

// Why the last check before an erase found a copy wanting (other bytes, none it could read, or on the card itself) is
// kept with the mark, survives the ledger's file and reaches the card's inventory; an entry marked before why was
// kept, or with a reason this version does not know, still reads as found wanting, without saying why.
TEST(CopyPlaces, WhyACopyWasFoundWantingIsKept)
{
    using Wanting = LedgerEntry::Wanting;
    const Clip photo = cardFile(QStringLiteral("DCIM/IMG_0001.JPG"), 500);
    const struct
    {
        const char *name;
        Wanting why;
        const char *stored; // what the file says of why
    } cases[] = {
        {"other bytes", Wanting::different, R"("copyFoundWantingBecause":"different")"},
        {"unreadable", Wanting::unreadable, R"("copyFoundWantingBecause":"unreadable")"},
        {"on the card", Wanting::onCard, R"("copyFoundWantingBecause":"onCard")"},
        {"not said", Wanting::unsaid, nullptr},
    };
    for (const auto &c : cases) {
        TestTree tree;
        const QString file = tree.path(QStringLiteral("ledger.json"));
        const LedgerEntry recorded = copyOf(photo, tree.path(QStringLiteral("dest/IMG_0001.JPG")));
        {
            Ledger ledger(file);
            ledger.add(recorded, false);
            LedgerEntry found = recorded;
            found.wantingBecause = c.why;
            ASSERT_EQ(ledger.markFoundWanting({found}), 1) << c.name;
            ASSERT_TRUE(ledger.waitForSaved()) << c.name;
        }
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray text = saved.readAll();
        EXPECT_TRUE(text.contains(R"("copyFoundWanting":true)")) << c.name;
        if (c.stored)
            EXPECT_TRUE(text.contains(c.stored)) << c.name << ": " << text.toStdString();
        else
            EXPECT_FALSE(text.contains("copyFoundWantingBecause")) << c.name;

        Ledger again(file);
        const LedgerEntry read = again.entriesByKey().value(recorded.sourceKey);
        EXPECT_TRUE(read.copyFoundWanting) << c.name;
        EXPECT_EQ(read.wantingBecause, c.why) << c.name;
        const CardInventory inventory = CardInventory::classify({photo}, QStringLiteral("CARD-ID"), again.entriesByKey());
        ASSERT_EQ(inventory.missing.size(), 1) << c.name;
        EXPECT_EQ(inventory.wanting, (QHash<QString, Wanting>{{photo.id(), c.why}})) << c.name;
    }

    for (const char *because : {R"("copyFoundWantingBecause":"mouldy",)", R"("copyFoundWantingBecause":1,)", ""}) {
        const Expected<QList<LedgerEntry>> old = LedgerReader::decode(
            QByteArray(R"([{"cardName":"C","copyFoundWanting":true,)") + because
            + R"("destinationPath":"/d/a","offloadedAt":"2025-03-14T09:26:53Z","sha256":"00","size":5,"sourceKey":"k",)"
              R"("sourceRelativePath":"a"}])");
        ASSERT_TRUE(old) << because << old.error().toStdString();
        EXPECT_TRUE(old->first().copyFoundWanting) << because;
        EXPECT_EQ(old->first().wantingBecause, Wanting::unsaid) << because;
    }
}
