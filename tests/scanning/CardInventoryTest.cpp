#include "scanning/CardInventory.h"
#include "scanning/ReoffloadMode.h"

#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

namespace {

Clip clip(const char *relative, qint64 size)
{
    Clip c;
    c.relativePath = QString::fromUtf8(relative);
    c.url = QStringLiteral("/media/root/CARD/") + c.relativePath;
    c.size = size;
    c.modificationDate = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return c;
}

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
    const auto record = [&entries](const LedgerEntry &e) { entries.insert(e.sourceKey, e); };
    record(recorded(files[1], 21, "/Volumes/Backup/2025/A/b.mp4"));
    record(recorded(files[2], 30, "/Volumes/Backup/2025/A/c.mp4"));
    record(recorded(files[3], 40, "/Volumes/Backup/2025/A/d.mp4"));
    record(recorded(files[4], 50, "/Volumes/Backup/2025/A/e.mp4"));
    record(recorded(files[5], 60, "/Volumes/Backup/2025/Old/f.mp4"));
    record(recorded(files[5], 60, "/Volumes/Backup/2025/B/f.mp4")); // recorded later: it decides
    record(recorded(files[6], 70, "/Volumes/Backup/2025/B/g.jpg"));

    const QHash<QString, qint64> disk{
        {QStringLiteral("/Volumes/Backup/2025/A/b.mp4"), 20}, {QStringLiteral("/Volumes/Backup/2025/A/c.mp4"), 30},
        {QStringLiteral("/Volumes/Backup/2025/A/e.mp4"), 49}, {QStringLiteral("/Volumes/Backup/2025/B/f.mp4"), 60},
        {QStringLiteral("/Volumes/Backup/2025/B/g.jpg"), 70}, {QStringLiteral("/Volumes/Backup/2025/Old/f.mp4"), 1},
    };
    QStringList asked;
    const auto fileSize = [&](const QString &path) -> std::optional<qint64> {
        asked << path;
        const auto found = disk.constFind(path);
        return found == disk.constEnd() ? std::nullopt : std::optional<qint64>(*found);
    };

    const CardInventory inventory = CardInventory::classify(files, QStringLiteral("UUID-1"), entries, fileSize);
    EXPECT_EQ(relativePathsOf(inventory.newClips), (QStringList{QStringLiteral("a-new.mp4"), QStringLiteral("b-resized.mp4")}));
    EXPECT_EQ(relativePathsOf(inventory.offloaded),
              (QStringList{QStringLiteral("c-kept.mp4"), QStringLiteral("f-recopied.mp4"), QStringLiteral("g-kept.jpg")}));
    EXPECT_EQ(relativePathsOf(inventory.missing), (QStringList{QStringLiteral("d-deleted.mp4"), QStringLiteral("e-shortened.mp4")}));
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

TEST(CardInventory, CommonFolderByWholeComponents)
{
    const auto folders = [](std::initializer_list<const char *> items) {
        QStringList list;
        for (const char *item : items)
            list << QString::fromUtf8(item);
        return list;
    };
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

TEST(CardInventory, DiskFileSizeCountsOnlyRegularFiles)
{
    TestTree tree;
    const QString file = tree.write(QStringLiteral("copy.mp4"), "12345");
    const QString folder = tree.makeFolder(QStringLiteral("folder.mp4"));
    const QString link = tree.path(QStringLiteral("link.mp4"));
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(CardInventory::diskFileSize(file), 5);
    EXPECT_FALSE(CardInventory::diskFileSize(folder));
    EXPECT_FALSE(CardInventory::diskFileSize(link));
    EXPECT_FALSE(CardInventory::diskFileSize(tree.path(QStringLiteral("absent.mp4"))));
}

TEST(ReoffloadMode, RawValuesAreCaseSensitive)
{
    for (ReoffloadMode mode : {ReoffloadMode(ReoffloadMode::off), ReoffloadMode(ReoffloadMode::missing),
                               ReoffloadMode(ReoffloadMode::everything)})
        EXPECT_EQ(ReoffloadMode::fromRawValue(mode.rawValue()), mode);
    EXPECT_EQ(ReoffloadMode(ReoffloadMode::everything).rawValue(), QStringLiteral("everything"));
    EXPECT_FALSE(ReoffloadMode::fromRawValue(u"Everything"));
    EXPECT_FALSE(ReoffloadMode::fromRawValue(u""));
}
