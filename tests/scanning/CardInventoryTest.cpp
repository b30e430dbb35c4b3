/*
 * Checks how a card's clips are divided into new, offloaded and missing by comparing the ledger
 * with the copies on disk. The classify tests build clips and ledger entries by hand, put the
 * entries in a hash under their sourceKey, and pass a lambda that plays the disk. The other tests
 * cover the pieces this rests on: the common folder of several paths, the size and time read from
 * a real file, and whether a copy still is the recorded one. The raw values of ReoffloadMode are
 * tested at the end.
 */
#include "scanning/CardInventory.h"
#include "scanning/ReoffloadMode.h"

#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The fixed modification date keeps the ledger key the same on every run, since the key is made of
// card, path, size and whole seconds: clip("c-kept.mp4", 30) on UUID-1 gives
// UUID-1|c-kept.mp4|30|1700000000.
Clip clip(const char *relative, qint64 size)
{
    Clip c;
    c.relativePath = QString::fromUtf8(relative);
    c.url = QStringLiteral("/media/root/CARD/") + c.relativePath;
    c.size = size;
    c.modificationDate = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return c;
}

// The size is passed apart from the clip so that an entry can disagree with the clip whose key it
// carries. The key is made for card UUID-1.
LedgerEntry recorded(const Clip &c, qint64 size, const char *destination)
{
    return LedgerEntry{c.ledgerKey(QStringLiteral("UUID-1")), QStringLiteral("CARD"), c.relativePath,
                       QString::fromUtf8(destination), size, QString(64, u'0'), QDateTime::currentDateTimeUtc()};
}


} // namespace

TEST(CardInventory, ClassifiesNewOffloadedAndMissingInScanOrder)
{
    const QList<Clip> files{clip("a-new.mp4", 10),      clip("b-resized.mp4", 20), clip("c-kept.mp4", 30),
                            clip("d-deleted.mp4", 40),  clip("e-shortened.mp4", 50), clip("f-recopied.mp4", 60),
                            clip("g-kept.jpg", 70)};
    QHash<QString, LedgerEntry> entries;
    // Inserting under an existing key replaces the entry, so of two records for the same clip only
    // the last one is left.
    const auto record = [&entries](const LedgerEntry &e) { entries.insert(e.sourceKey, e); };
    // The entry says 21 bytes but the clip has 20, so it counts as new and the disk is not asked,
    // although a copy of 20 bytes lies at that path.
    record(recorded(files[1], 21, "/Volumes/Backup/2025/A/b.mp4"));
    record(recorded(files[2], 30, "/Volumes/Backup/2025/A/c.mp4"));
    record(recorded(files[3], 40, "/Volumes/Backup/2025/A/d.mp4"));
    record(recorded(files[4], 50, "/Volumes/Backup/2025/A/e.mp4"));
    record(recorded(files[5], 60, "/Volumes/Backup/2025/Old/f.mp4"));
    record(recorded(files[5], 60, "/Volumes/Backup/2025/B/f.mp4")); // recorded later: it decides
    record(recorded(files[6], 70, "/Volumes/Backup/2025/B/g.jpg"));

    // The copy d.mp4 is absent and e.mp4 has 49 bytes instead of 50, which makes both clips
    // missing. Old/f.mp4 has 1 byte: if the replaced entry were still used, f-recopied.mp4 would
    // turn up as missing too.
    const QHash<QString, qint64> disk{
        {QStringLiteral("/Volumes/Backup/2025/A/b.mp4"), 20}, {QStringLiteral("/Volumes/Backup/2025/A/c.mp4"), 30},
        {QStringLiteral("/Volumes/Backup/2025/A/e.mp4"), 49}, {QStringLiteral("/Volumes/Backup/2025/B/f.mp4"), 60},
        {QStringLiteral("/Volumes/Backup/2025/B/g.jpg"), 70}, {QStringLiteral("/Volumes/Backup/2025/Old/f.mp4"), 1},
    };
    QStringList asked;
    // Notes each path it is asked for, so the test can also tell when the disk was left alone. The
    // time of 0 has no effect, as these entries were recorded without a copy time.
    const auto fileSize = [&](const QString &path) -> std::optional<CopyLook> {
        asked << path;
        const auto found = disk.constFind(path);
        return found == disk.constEnd() ? std::nullopt : std::optional<CopyLook>(CopyLook{*found, 0});
    };

    const CardInventory inventory = CardInventory::classify(files, QStringLiteral("UUID-1"), entries, fileSize);
    EXPECT_EQ(relativePathsOf(inventory.newClips), (QStringList{QStringLiteral("a-new.mp4"), QStringLiteral("b-resized.mp4")}));
    EXPECT_EQ(relativePathsOf(inventory.offloaded),
              (QStringList{QStringLiteral("c-kept.mp4"), QStringLiteral("f-recopied.mp4"), QStringLiteral("g-kept.jpg")}));
    EXPECT_EQ(relativePathsOf(inventory.missing), (QStringList{QStringLiteral("d-deleted.mp4"), QStringLiteral("e-shortened.mp4")}));
    // The copies lie in 2025/A and 2025/B, so 2025 is the deepest folder that holds them all.
    EXPECT_EQ(inventory.copiesFolder, QStringLiteral("/Volumes/Backup/2025"));
    EXPECT_TRUE(inventory.ignored.isEmpty());
    EXPECT_EQ(asked.size(), 5); // only clips whose entry matches in key and size

    // Another card with the same paths is all new; an empty ledger never touches the disk.
    asked.clear();
    const CardInventory other = CardInventory::classify(files, QStringLiteral("UUID-2"), entries, fileSize);
    EXPECT_EQ(other.newClips, files);
    EXPECT_FALSE(other.copiesFolder);
    EXPECT_EQ(CardInventory::classify(files, QStringLiteral("UUID-1"), {}, fileSize).newClips, files);
    EXPECT_TRUE(asked.isEmpty());
}

// Entries recorded before the copy's time was kept cannot tell two files of one size apart on disk. A path the ledger
// records later for another file is that file's copy (none is ever written over an existing file): the earlier
// file's copy is gone, on whichever card each of them is. Later is by the order the ledger recorded them in, not by a
// clock that can be set back.
TEST(CardInventory, APathRecordedLaterForAnotherFileIsThatFilesCopy)
{
    // Both clips have the same size, so neither the size nor the shared path can tell whose copy
    // it is.
    const Clip first = clip("IMG_0006.JPG", 500000);
    const Clip later = clip("IMG_0300.JPG", 500000);
    const QString path = QStringLiteral("/Backup/2023-11-14_Trip_0006.jpg");
    // Recorded as the `order`th entry, its clock reading the opposite.
    const auto at = [&](const Clip &c, quint64 order, const QString &card = QStringLiteral("UUID-1")) {
        // The clock runs against the order: order 100 is stamped second 900 and order 200 second
        // 800. Deciding by offloadedAt would pick the wrong file.
        LedgerEntry entry = recorded(c, c.size, "");
        entry.sourceKey = c.ledgerKey(card);
        entry.destinationPath = path;
        entry.recordedOrder = order;
        entry.offloadedAt = QDateTime::fromSecsSinceEpoch(1000 - qint64(order), Qt::UTC);
        return entry;
    };
    // Each path seems to hold a file of 500000 bytes, so looking at the disk alone would call both
    // clips offloaded. Only the comparison between entries can make one of them missing.
    const auto disk = [&](const QString &) { return std::optional<CopyLook>(CopyLook{500000, 0}); };
    // The expected lists name clips of UUID-1 only. With order 100 on both entries neither is the
    // later one, so both clips count as missing rather than one being guessed. A clip without an
    // entry for this card is new and is in neither list.
    const struct
    {
        const char *what;
        QList<LedgerEntry> ledger;
        std::vector<const char *> missing;
        std::vector<const char *> offloaded;
    } cases[] = {
        {"both files on this card", {at(first, 100), at(later, 200)}, {"IMG_0006.JPG"}, {"IMG_0300.JPG"}},
        {"recorded in the other order", {at(later, 200), at(first, 100)}, {"IMG_0006.JPG"}, {"IMG_0300.JPG"}},
        {"the later file on another card", {at(first, 100), at(later, 200, QStringLiteral("UUID-2"))},
         {"IMG_0006.JPG"}, {}},
        {"the earlier file on another card", {at(first, 100, QStringLiteral("UUID-2")), at(later, 200)},
         {}, {"IMG_0300.JPG"}},
        {"not taken from one ledger: neither can be told", {at(first, 100), at(later, 100)},
         {"IMG_0006.JPG", "IMG_0300.JPG"}, {}},
        {"the path alone", {at(first, 100)}, {}, {"IMG_0006.JPG"}},
    };
    for (const auto &c : cases) {
        // The hash does not keep the order of insertion, so the result has to follow from
        // recordedOrder alone.
        QHash<QString, LedgerEntry> entries;
        for (const LedgerEntry &entry : c.ledger)
            entries.insert(entry.sourceKey, entry);
        const CardInventory inventory = CardInventory::classify({first, later}, QStringLiteral("UUID-1"), entries, disk);
        const auto texts = [](const std::vector<const char *> &names) {
            QStringList list;
            for (const char *name : names)
                list << QString::fromUtf8(name);
            return list;
        };
        EXPECT_EQ(relativePathsOf(inventory.missing), texts(c.missing)) << c.what;
        EXPECT_EQ(relativePathsOf(inventory.offloaded), texts(c.offloaded)) << c.what;
    }
}

TEST(CardInventory, CommonFolderByWholeComponents)
{
    const auto folders = [](std::initializer_list<const char *> items) {
        QStringList list;
        for (const char *item : items)
            list << QString::fromUtf8(item);
        return list;
    };
    // Paths are compared folder by folder, not letter by letter: /Volumes/Backup and /Volumes/Back
    // share /Volumes only. Doubled slashes count as one. Absolute paths share at least the root,
    // while relative ones may share nothing and then give no folder, as does an empty list.
    const struct
    {
        QStringList folders;
        std::optional<QString> expected;
    } cases[] = {
        {{}, {}},
        {folders({"/Volumes/Backup/2025/A", "/Volumes/Backup/2025/B"}), QStringLiteral("/Volumes/Backup/2025")},
        {folders({"/Volumes/Backup/A", "/media/Other/A"}), QStringLiteral("/")},
        {folders({"/Volumes/Backup/A", "/Volumes/Backup/A"}), QStringLiteral("/Volumes/Backup/A")},
        {folders({"/Volumes/Backup", "/Volumes/Back"}), QStringLiteral("/Volumes")},
        {folders({"/Volumes//Backup/A", "/Volumes/Backup/B"}), QStringLiteral("/Volumes/Backup")},
        {folders({"/", "/Volumes"}), QStringLiteral("/")},
        {folders({"relative/a", "other/a"}), {}},
        {folders({"relative/a", "relative/b"}), QStringLiteral("relative")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardInventory::commonFolder(c.folders), c.expected) << c.folders.join(u' ').toStdString();
}

TEST(CardInventory, CopyLookSeesOnlyRegularFiles)
{
    TestTree tree;
    const QString file = tree.write(QStringLiteral("copy.mp4"), "12345");
    // The first value is the access time, the second the modification time. 1700000123 s and
    // 456789000 ns become 1700000123456 ms; what is finer than a millisecond is dropped.
    const timespec times[2] = {{1700000000, 0}, {1700000123, 456789000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    const QString folder = tree.makeFolder(QStringLiteral("folder.mp4"));
    const QString link = tree.path(QStringLiteral("link.mp4"));
    // The link leads to copy.mp4, which passes by itself, so an empty answer for the link shows
    // that it was not followed.
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(CopyLook::at(file), (CopyLook{5, 1700000123456}));
    EXPECT_FALSE(CopyLook::at(folder));
    EXPECT_FALSE(CopyLook::at(link));
    EXPECT_FALSE(CopyLook::at(tree.path(QStringLiteral("absent.mp4"))));
}

// A copy is its entry's while its size and the modification time recorded with it hold, that time read as loosely
// as file systems that store it coarser than they keep it while mounted; an entry without the time is judged by size.
TEST(CardInventory, RecordedCopyIsJudgedBySizeAndKeptTime)
{
    LedgerEntry timed;
    timed.size = 500000;
    timed.copyModifiedMsecs = 1700000001000;
    LedgerEntry untimed = timed;
    untimed.copyModifiedMsecs.reset();
    // The time may differ by less than 2,000 ms either way: 1699999999001 is 1,999 ms before the
    // recorded 1700000001000 and holds, 1699999999000 is 2,000 ms before it and does not. The
    // untimed entry accepts any time as long as the size is 500000.
    const struct
    {
        const char *what;
        std::optional<CopyLook> look;
        bool timedHolds;
        bool untimedHolds;
    } cases[] = {
        {"nothing there", std::nullopt, false, false},
        {"the copy as recorded", CopyLook{500000, 1700000001000}, true, true},
        {"stored to the 10 ms", CopyLook{500000, 1700000000990}, true, true},
        {"stored to the 2 s", CopyLook{500000, 1700000000001}, true, true},
        {"1,999 ms earlier", CopyLook{500000, 1699999999001}, true, true},
        {"1,999 ms later", CopyLook{500000, 1700000002999}, true, true},
        {"2,000 ms earlier", CopyLook{500000, 1699999999000}, false, true},
        {"2,000 ms later", CopyLook{500000, 1700000003000}, false, true},
        {"another size", CopyLook{499999, 1700000001000}, false, false},
        {"written over later", CopyLook{500000, 1700000003000}, false, true},
        {"an older file put there", CopyLook{500000, 1690000000000}, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isRecordedCopy(timed, c.look), c.timedHolds) << c.what;
        EXPECT_EQ(isRecordedCopy(untimed, c.look), c.untimedHolds) << c.what;
    }
    // Adding the time must change nothing else in the entry, and without a copy to look at the
    // entry stays as it is.
    EXPECT_EQ(withCopyTime(untimed, CopyLook{500000, 1700000001000}), timed);
    EXPECT_EQ(withCopyTime(untimed, std::nullopt), untimed);
}

TEST(ReoffloadMode, RawValuesAreCaseSensitive)
{
    for (ReoffloadMode mode : {ReoffloadMode(ReoffloadMode::off), ReoffloadMode(ReoffloadMode::missing),
                               ReoffloadMode(ReoffloadMode::everything)})
        EXPECT_EQ(ReoffloadMode::fromRawValue(mode.rawValue()), mode);
    // The round trip above would still pass if a raw text were changed, so one is compared with
    // its literal.
    EXPECT_EQ(ReoffloadMode(ReoffloadMode::everything).rawValue(), QStringLiteral("everything"));
    EXPECT_FALSE(ReoffloadMode::fromRawValue(u"Everything"));
    EXPECT_FALSE(ReoffloadMode::fromRawValue(u""));
}
