/*
 * Runs one offload from a real card image to a temporary folder and checks how the card is
 * classified before it, after it and once a copy is deleted. The ledger ties the stages together:
 * the session adds an entry for each copy, and each later inventory sets a fresh scan of the card
 * against those entries. The order matters, since every stage relies on the ledger and the copies
 * left by the one before.
 */
#include "engine/OffloadPlanner.h"
#include "engine/OffloadSession.h"

#include "OffloadFixture.h"
#include "platform/UdevDatabase.h"
#include "scanning/CardInventory.h"
#include "scanning/ClipScanner.h"
#include "scanning/Ledger.h"
#include "scanning/ScanningTestHelpers.h"
#include "support/CardImage.h"
#include "support/ReferenceDigest.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

QSet<MediaCategory> allCategories()
{
    QSet<MediaCategory> categories;
    for (MediaCategory category : MediaCategory::allCases())
        categories.insert(category);
    return categories;
}

// Scans the card anew on each call and reads the ledger as it stands then, so calls before and
// after a run can differ though the card's files are the same.
CardInventory inventoryOf(const CardVolume &card, const Ledger &ledger)
{
    const auto scan = ClipScanner::scanReport(card.url, allCategories(), FileRules::standard());
    return CardInventory::classify(scan.clips, card.volumeIdentity(), ledger.entriesByKey());
}

} // namespace

// A real exFAT card mounted through UDisks2 is offloaded, rescanned as all offloaded, and a deleted copy shows.
TEST(OffloadSystem, CardOffloadedRescannedThenACopyGoesMissing)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::create(64, QStringLiteral("OFFLOADSYS"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    // 3 MiB plus 17 bytes, 3145745 in all, so the video's copy ends in a partial block.
    image->write(QStringLiteral("DCIM/100MEDIA/C0001.MP4"), QByteArray(3 * 1024 * 1024 + 17, 'v'));
    image->write(QStringLiteral("DCIM/100MEDIA/C0001.XML"), "<xml/>");
    image->write(QStringLiteral("DCIM/100MEDIA/IMG_0002.JPG"), QByteArray(200 * 1024, 'p'));
    image->write(QStringLiteral("PRIVATE/ZOOM0003.WAV"), QByteArray(64 * 1024, 'a'));

    // A card without a filesystem UUID gets nullopt, not an empty string posing as an identity.
    const QString uuid = UdevDatabase::blockProperties(image->device()).value(QStringLiteral("ID_FS_UUID"));
    const CardVolume card{image->mountPoint(), image->label(),
                          uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid)};
    TestTree destination;
    TestTree support;
    auto ledger = std::make_shared<Ledger>(support.path(QStringLiteral("Orvel/ledger.json")));

    const CardInventory before = inventoryOf(card, *ledger);
    ASSERT_EQ(before.newClips.size(), 4);
    auto session = OffloadSession::create(card, before, {});
    const QList<PlannedFile> plan =
        OffloadPlanner::plan(session->newClips(), NamingTemplates::standard(), {QStringLiteral("Trip"), {}, card.name},
                             FileRules::standard(), OffloadPlanner::diskLister(destination.root()));
    session->start(plan, destination.root(), ledger);
    ASSERT_TRUE(waitUntil([&] { return session->phase() == OffloadSession::Phase::finished; }, HangLimit::copyMsecs));
    // Four copied, none offloaded earlier because the ledger began empty, none failed, not
    // cancelled.
    EXPECT_EQ(session->summary(), (OffloadSummary{4, 0, 0, false, {}}));
    for (const LedgerEntry &entry : ledger->entries())
        EXPECT_EQ(entry.sha256, referenceDigest(entry.destinationPath));

    const CardInventory after = inventoryOf(card, *ledger);
    EXPECT_TRUE(after.newClips.isEmpty());
    EXPECT_TRUE(after.missing.isEmpty());
    EXPECT_EQ(relativePathsOf(after.offloaded), relativePathsOf(before.newClips));
    ASSERT_TRUE(after.copiesFolder.has_value());
    // The added slash keeps a sibling folder whose name merely begins like the destination's from
    // matching.
    EXPECT_TRUE(after.copiesFolder->startsWith(destination.root() + u'/')) << after.copiesFolder->toStdString();

    // The planner chose the copy's name, so its path is looked up by source in the ledger.
    QString photoCopy;
    for (const LedgerEntry &entry : ledger->entries()) {
        if (entry.sourceRelativePath == QLatin1String("DCIM/100MEDIA/IMG_0002.JPG"))
            photoCopy = entry.destinationPath;
    }
    EXPECT_TRUE(photoCopy.endsWith(QStringLiteral("/JPG/") + QFileInfo(photoCopy).fileName()))
        << photoCopy.toStdString();
    // Only the copy goes; its ledger entry stays, so the photo must count as missing, not new: 3
    // offloaded plus 1 missing.
    ASSERT_TRUE(QFile::remove(photoCopy));
    const CardInventory gone = inventoryOf(card, *ledger);
    EXPECT_EQ(relativePathsOf(gone.missing), QStringList{QStringLiteral("DCIM/100MEDIA/IMG_0002.JPG")});
    EXPECT_EQ(gone.offloaded.size(), 3);
    EXPECT_TRUE(gone.newClips.isEmpty());
}
