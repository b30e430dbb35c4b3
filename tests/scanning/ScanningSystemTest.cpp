#include "scanning/CardInventory.h"
#include "scanning/ClipScanner.h"
#include "scanning/Ledger.h"

#include "QtPrinters.h"
#include "ScanningTestHelpers.h"
#include "support/CardImage.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>

// A camera card as it comes out of a Sony body that was also read on a Mac: stills in DCIM, video in
// PRIVATE/M4ROOT, and the Mac's companion files and index folders beside them.
TEST(ScanningOnExfat, ScansACameraCardAndComparesItWithTheLedger)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto card = CardImage::create(32, QStringLiteral("ORVELSCAN"), &error);
    ASSERT_TRUE(card) << error.toStdString();

    card->write(QStringLiteral("DCIM/100MSDCF/DSC00001.JPG"), QByteArray(1000, 'j'));
    card->write(QStringLiteral("DCIM/100MSDCF/DSC00001.ARW"), QByteArray(3000, 'r'));
    card->write(QStringLiteral("DCIM/100MSDCF/._DSC00001.JPG"), "apple double");
    const QString video = card->write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"), QByteArray(5000, 'v'));
    card->write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML"), "<xml/>");
    card->write(QStringLiteral("PRIVATE/M4ROOT/CLIP/._C0001.MP4"), "apple double");
    for (int i = 0; i < 20; ++i)
        card->write(QStringLiteral(".Spotlight-V100/Store-V2/%1.db").arg(i), "index");
    card->write(QStringLiteral(".fseventsd/fseventsd-uuid"), "uuid");
    card->write(QStringLiteral("System Volume Information/IndexerVolumeGuid"), "guid");
    const QDateTime shot(QDate(2025, 3, 14), QTime(9, 26, 52), Qt::UTC);
    ASSERT_TRUE(TestTree::setModificationTime(video, shot));

    const QSet<MediaCategory> all{MediaCategory::video, MediaCategory::photo, MediaCategory::audio,
                                  MediaCategory::other};
    const ClipScanner::Result scan = ClipScanner::scanReport(card->mountPoint(), all, FileRules::standard());
    EXPECT_EQ(relativePathsOf(scan.clips),
              (QStringList{QStringLiteral("DCIM/100MSDCF/DSC00001.ARW"), QStringLiteral("DCIM/100MSDCF/DSC00001.JPG"),
                           QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"),
                           QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML")}));
    EXPECT_EQ(scan.ignored, (QStringList{QStringLiteral(".Spotlight-V100"), QStringLiteral(".fseventsd"),
                                         QStringLiteral("DCIM/100MSDCF/._DSC00001.JPG"),
                                         QStringLiteral("PRIVATE/M4ROOT/CLIP/._C0001.MP4"),
                                         QStringLiteral("System Volume Information")}));
    EXPECT_TRUE(scan.unreadable.isEmpty()) << scan.unreadable.join(u' ').toStdString();
    ASSERT_EQ(scan.clips.size(), 4);
    const Clip &clip = scan.clips.at(2);
    EXPECT_EQ(clip.url, card->mountPoint() + QStringLiteral("/PRIVATE/M4ROOT/CLIP/C0001.MP4"));
    EXPECT_EQ(clip.size, 5000);
    EXPECT_EQ(clip.ledgerKey(QStringLiteral("ORVELSCAN")),
              QStringLiteral("ORVELSCAN|PRIVATE/M4ROOT/CLIP/C0001.MP4|5000|") +
                  QString::number(shot.toSecsSinceEpoch()));

    // Only the video has a verified copy; the stills are new, the sidecar's copy has gone.
    TestTree destination;
    const QString copy = destination.write(QStringLiteral("Footage/MP4/C0001.mp4"), QByteArray(5000, 'v'));
    Ledger ledger(destination.path(QStringLiteral("ledger.json")));
    const auto record = [&](const Clip &c, const QString &to) {
        ledger.add({c.ledgerKey(QStringLiteral("ORVELSCAN")), QStringLiteral("ORVELSCAN"), c.relativePath, to, c.size,
                    QString(64, u'0'), QDateTime::currentDateTimeUtc()},
                   true);
    };
    record(clip, copy);
    record(scan.clips.at(3), destination.path(QStringLiteral("Footage/Sidecars/C0001M01.xml")));
    const CardInventory inventory = CardInventory::classify(scan.clips, QStringLiteral("ORVELSCAN"),
                                                            ledger.entriesByKey());
    EXPECT_EQ(relativePathsOf(inventory.newClips),
              (QStringList{QStringLiteral("DCIM/100MSDCF/DSC00001.ARW"), QStringLiteral("DCIM/100MSDCF/DSC00001.JPG")}));
    EXPECT_EQ(relativePathsOf(inventory.offloaded), QStringList{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4")});
    EXPECT_EQ(relativePathsOf(inventory.missing), QStringList{QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML")});
    EXPECT_EQ(inventory.copiesFolder, destination.path(QStringLiteral("Footage/MP4")));

    // A rescan of the unchanged card finds the same clips; a card that went away gives nothing.
    EXPECT_EQ(ClipScanner::scanReport(card->mountPoint(), all, FileRules::standard()), scan);
    const QString mountPoint = card->mountPoint();
    ASSERT_TRUE(card->unmount(&error)) << error.toStdString();
    EXPECT_TRUE(ClipScanner::scanReport(mountPoint, all, FileRules::standard()).clips.isEmpty());
}
