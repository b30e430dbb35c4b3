/*
 * Checks what a scan of a card reports: clips, ignored paths and unreadable paths, each in a fixed
 * order. Most tests build a real folder tree, run ClipScanner::scanReport on it and compare the
 * relative paths, or the whole Result where a rescan must be equal. Covered are junk and user
 * patterns, symbolic links, folders listed in parallel, missing volumes, dates before 1970 and
 * names that are not valid UTF-8. The last test calls the name and path helpers directly, without
 * files.
 */
#include "scanning/ClipScanner.h"

#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Asking for all categories keeps the category filter from hiding a file in tests about something
// else.
const QSet<MediaCategory> allCategories{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                        MediaCategory::other};


// A comma separates the paths, so no expected name may contain one.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

} // namespace

TEST(ClipScanner, WalksOncePruningJunkAndIgnoredAndSkippingLinks)
{
    TestTree card;
    card.write(QStringLiteral("DCIM/a.MP4"), "aaaa");
    card.write(QStringLiteral("DCIM/B.MP4"), "bb");
    card.write(QStringLiteral("DCIM/100MSDCF/DSC00001.ARW"), "raw");
    card.write(QStringLiteral("DCIM/100GOPRO/._GX010001.MP4"), "junk");
    card.write(QStringLiteral("DCIM/100GOPRO/GX010001.THM"), "thm");
    card.write(QStringLiteral("README"), "other");
    card.write(QStringLiteral("notes.tmp"), "tmp");
    card.write(QStringLiteral("backup.DMG"), "dmg");
    // A folder named like a video must not be listed as a clip.
    card.makeFolder(QStringLiteral("Folder.MP4"));
    card.makeFolder(QStringLiteral("EMPTY"));
    // These fifty files must show up as the single ignored path .Spotlight-V100: a junk folder is
    // reported once and not entered.
    for (int i = 0; i < 50; ++i)
        card.write(QStringLiteral(".Spotlight-V100/Store/%1.mp4").arg(i), "x");
    card.write(QStringLiteral("System Volume Information/IndexerVolumeGuid"), "x");
    card.write(QStringLiteral("$RECYCLE.BIN/S-1/clip.mp4"), "x");
    card.write(QStringLiteral("Keep/Cache/clip.mp4"), "x"); // a folder matched by a user pattern
    // The targets are relative to the card's root, so both links work. Neither may appear among
    // the clips or the ignored paths, and B.MP4 must not be listed twice.
    ASSERT_EQ(::symlink("DCIM/B.MP4", QFile::encodeName(card.path(QStringLiteral("link.mp4"))).constData()), 0);
    ASSERT_EQ(::symlink("DCIM", QFile::encodeName(card.path(QStringLiteral("linked"))).constData()), 0);

    FileRules rules = FileRules::standard();
    // The pattern cache has to match the folder Cache, so case does not count.
    rules.ignorePatterns << QStringLiteral(".tmp") << QStringLiteral("cache");

    const ClipScanner::Result all = ClipScanner::scanReport(card.root(), allCategories, rules);
    // Order is by code point: digits come before capitals and capitals before small letters, so
    // 100MSDCF, B.MP4 and a.MP4 follow each other.
    EXPECT_EQ(relativePathsOf(all.clips), split("DCIM/100GOPRO/GX010001.THM,DCIM/100MSDCF/DSC00001.ARW,DCIM/B.MP4,"
                                        "DCIM/a.MP4,README"));
    EXPECT_EQ(all.ignored, split("$RECYCLE.BIN,.Spotlight-V100,DCIM/100GOPRO/._GX010001.MP4,Keep/Cache,"
                                 "System Volume Information,backup.DMG,notes.tmp"));
    EXPECT_TRUE(all.unreadable.isEmpty());

    const Clip &a = all.clips.at(3);
    EXPECT_EQ(a.url, card.root() + QStringLiteral("/DCIM/a.MP4"));
    EXPECT_EQ(a.size, 4);
    ASSERT_TRUE(a.modificationDate);
    EXPECT_LE(qAbs(a.modificationDate->secsTo(QDateTime::currentDateTimeUtc())), 60);

    // The slash at the end of the root must not change the relative paths. Asking for video only
    // narrows the clips; the ignored list stays the same.
    const ClipScanner::Result videoOnly = ClipScanner::scanReport(card.root() + u'/', {MediaCategory::video}, rules);
    EXPECT_EQ(relativePathsOf(videoOnly.clips), split("DCIM/B.MP4,DCIM/a.MP4"));
    EXPECT_EQ(videoOnly.ignored, all.ignored);

    // A rescan of an unchanged card is equal.
    EXPECT_EQ(ClipScanner::scanReport(card.root(), allCategories, rules), all);
}

// Folders are listed by several threads at once: a wide and deep card gives every file exactly once, in path order,
// scan after scan.
TEST(ClipScanner, AWideAndDeepCardGivesEveryFileOnceEveryTime)
{
    TestTree card;
    QStringList expected;
    // 12 by 4 folders with 3 videos and 3 photos each make 288 files; the empty folders must add
    // nothing.
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 4; ++b) {
            const QString folder = QStringLiteral("DCIM/%1/%2/deep/er").arg(100 + a).arg(b);
            card.makeFolder(folder + QStringLiteral("/empty"));
            for (int i = 0; i < 3; ++i) {
                const QString file = QStringLiteral("DCIM/%1/%2/C%3.MP4").arg(100 + a).arg(b).arg(i);
                card.write(file, "x");
                card.write(folder + QStringLiteral("/D%1.JPG").arg(i), "y");
                expected << file << folder + QStringLiteral("/D%1.JPG").arg(i);
            }
        }
    }
    // The names are plain ASCII, so this sort agrees with the scanner's own order.
    expected.sort();
    const ClipScanner::Result first = ClipScanner::scanReport(card.root(), allCategories, FileRules::standard());
    EXPECT_EQ(relativePathsOf(first.clips), expected);
    EXPECT_TRUE(first.ignored.isEmpty());
    EXPECT_TRUE(first.unreadable.isEmpty());
    // A mistake between threads may show only now and then, hence the twenty repeats. The first
    // difference ends the test and prints its run number.
    for (int run = 0; run < 20; ++run)
        ASSERT_EQ(ClipScanner::scanReport(card.root(), allCategories, FileRules::standard()), first) << run;
}

TEST(ClipScanner, EmptyAndMissingVolumesGiveNothing)
{
    TestTree card;
    EXPECT_EQ(ClipScanner::scanReport(card.root(), allCategories, FileRules::standard()), ClipScanner::Result{});
    // A folder that does not exist gives the same result as an empty card, with nothing listed as
    // unreadable, so a caller cannot tell the two apart from the result.
    EXPECT_EQ(ClipScanner::scanReport(card.path(QStringLiteral("gone")), allCategories, FileRules::standard()),
              ClipScanner::Result{});
}

TEST(ClipScanner, DatesBeforeNineteenSeventyRoundDown)
{
    TestTree card;
    const QString early = card.write(QStringLiteral("early.mov"), "12345");
    ASSERT_TRUE(TestTree::setModificationTime(early, QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)));
    const QString late = card.write(QStringLiteral("late.mov"), "1");
    ASSERT_TRUE(TestTree::setModificationTime(late, QDateTime::fromMSecsSinceEpoch(90700, Qt::UTC)));

    const ClipScanner::Result result = ClipScanner::scanReport(card.root(), allCategories, FileRules::standard());
    ASSERT_EQ(result.clips.size(), 2);
    // -1500 ms rounds down to -2 s, where cutting off the fraction would give -1; 90700 ms gives
    // 90 s. The key has to come out the same on each scan, or a clip already offloaded would not
    // be found in the ledger.
    EXPECT_EQ(result.clips.at(0).ledgerKey(QStringLiteral("CARD_A")), QStringLiteral("CARD_A|early.mov|5|-2"));
    EXPECT_EQ(result.clips.at(1).ledgerKey(QStringLiteral("CARD_A")), QStringLiteral("CARD_A|late.mov|1|90"));
}

TEST(ClipScanner, NamesThatAreNotUtf8AreShownNotDropped)
{
    TestTree card;
    card.write(QStringLiteral("ok.mp4"), "x");
    // The bytes ff and fe never occur in UTF-8, so these names are put together as raw bytes and
    // created with POSIX calls instead of going through QString.
    const QByteArray root = QFile::encodeName(card.root());
    const auto create = [&root](const char *name) {
        const int fd = ::open(QByteArray(root + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        return fd >= 0 && ::close(fd) == 0;
    };
    ASSERT_TRUE(create("/clip\xff.mp4"));
    ASSERT_EQ(::mkdir(QByteArray(root + "/DIR\xfe").constData(), 0755), 0);
    ASSERT_TRUE(create("/DIR\xfe/inside.mp4"));

    const ClipScanner::Result result = ClipScanner::scanReport(card.root(), allCategories, FileRules::standard());
    EXPECT_EQ(relativePathsOf(result.clips), QStringList{QStringLiteral("ok.mp4")});
    // The bad byte is shown as U+FFFD. The folder is reported itself but not entered, so
    // inside.mp4 appears nowhere.
    const QStringList expected{QString::fromUtf16(u"DIR\ufffd"), QString::fromUtf16(u"clip\ufffd.mp4")};
    EXPECT_EQ(result.ignored, expected);
    EXPECT_EQ(result.unreadable, expected);
}

TEST(ClipScanner, SortsByCodePointAfterComposition)
{
    TestTree card;
    card.write(QString::fromUtf16(u"e\u0301b.mp4"), "x"); // decomposed é
    card.write(QString::fromUtf16(u"\u00e9a.mp4"), "x");  // composed é
    card.write(QStringLiteral("Z.mp4"), "x");
    card.write(QStringLiteral("f.mp4"), "x");
    const ClipScanner::Result result = ClipScanner::scanReport(card.root(), allCategories, FileRules::standard());
    // Composed, both names start with é, which sorts after f, and then a comes before b. By raw
    // text the decomposed name would start with a plain e and land before f.mp4.
    EXPECT_EQ(relativePathsOf(result.clips), (QStringList{QStringLiteral("Z.mp4"), QStringLiteral("f.mp4"),
                                                  QString::fromUtf16(u"\u00e9a.mp4"),
                                                  QString::fromUtf16(u"e\u0301b.mp4")}));
}

TEST(ClipScanner, JunkNamesAndRelativePaths)
{
    for (const char16_t *junk : {u".DS_Store", u".Trashes", u"._C0001.MP4", u"SYSTEM VOLUME INFORMATION",
                                 u"$Recycle.Bin", u"Recycler", u"RECYCLED", u"thumbs.DB", u"Desktop.ini", u"a.DMG"})
        EXPECT_TRUE(ClipScanner::isJunk(QString::fromUtf16(junk))) << QString::fromUtf16(junk).toStdString();
    // The ending has to be a real, final extension: dmg has no dot and a.dmg.mp4 ends in mp4.
    // Likewise desktop.ini counts only as the whole name.
    for (const char16_t *kept : {u"C0001.MP4", u"dmg", u"DCIM", u"desktop.ini.bak", u"a.dmg.mp4"})
        EXPECT_FALSE(ClipScanner::isJunk(QString::fromUtf16(kept))) << QString::fromUtf16(kept).toStdString();

    // Dots in the path are resolved before the root is taken off. CARD2 begins with the same
    // letters as CARD but is another folder, and a file outside the root gives just its name.
    const struct
    {
        const char *file;
        const char *root;
        const char *expected;
    } cases[] = {
        {"/Volumes/CARD/DCIM/100/C0001.MP4", "/Volumes/CARD", "DCIM/100/C0001.MP4"},
        {"/Volumes/CARD/DCIM/./x/../C0001.MP4", "/Volumes/CARD/", "DCIM/C0001.MP4"},
        {"/Volumes/CARD2/C0001.MP4", "/Volumes/CARD", "C0001.MP4"},
        {"/Volumes/Other/DCIM/C0001.MP4", "/Volumes/CARD", "C0001.MP4"},
        {"/C0001.MP4", "/", "C0001.MP4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClipScanner::relativePath(QString::fromUtf8(c.file), QString::fromUtf8(c.root)),
                  QString::fromUtf8(c.expected))
            << c.file;
}
