#include "app/ModelFixture.h"
#include "platform/Sha256.h"
#include "scanning/ClipScanner.h"
#include "scanning/PartialSuffix.h"
#include "support/SmallTmpfs.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// What an earlier run left in the copy journal is folded into the ledger before the card is compared with it, in the
// order the application runs (start, scan, classify, plan, copy, record): a copy that run verified is never made again.
namespace {

const QString cardUuid = QStringLiteral("2026-0036");
const QString project = QStringLiteral("Recovered");
const QStringList cardFiles{QStringLiteral("C0001.MP4"), QStringLiteral("C0002.MP4"), QStringLiteral("C0003.MP4"),
                            QStringLiteral("C0004.MP4")};

void fillCard(CardFolder &card)
{
    for (qsizetype i = 0; i < cardFiles.size(); ++i) {
        QByteArray bytes(200'000 + int(i), Qt::Uninitialized);
        QRandomGenerator(quint32(i + 1)).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        card.write(cardFiles[i], bytes);
    }
}

// The ledger entry a verified copy of `name` at `copyPath` gets, keyed as the model keys the card's clips.
LedgerEntry entryFor(const QString &cardRoot, const QString &name, const QString &copyPath)
{
    const ClipScanner::Result scan = ClipScanner::scanReport(cardRoot, {MediaCategory::video}, FileRules::standard());
    for (const Clip &clip : scan.clips) {
        if (clip.relativePath != name)
            continue;
        const Expected<QString> digest = Sha256::ofFile(clip.url);
        return LedgerEntry{clip.ledgerKey(cardUuid), QStringLiteral("A036"), name, copyPath, clip.size,
                           digest ? *digest : QString(), QDateTime::currentDateTimeUtc()};
    }
    return {};
}

// How many records the ledger file holds for each card file.
QHash<QString, int> recordsOnDisk(const QString &ledgerPath)
{
    QHash<QString, int> records;
    for (const LedgerEntry &entry : Ledger(ledgerPath).entries())
        ++records[entry.sourceRelativePath];
    return records;
}

QHash<QString, int> each(int times)
{
    QHash<QString, int> records;
    for (const QString &name : cardFiles)
        records.insert(name, times);
    return records;
}

enum class KilledAt { afterTheVerify, besideItsEmptyClaim, afterTheRename };

// What an earlier run killed at `when` left of its copy of C0001.MP4: the notes in the journal beside the ledger and
// the files at the destination.
void leaveInterruptedCopy(const QString &ledgerPath, const QString &cardRoot, const QString &destination,
                          KilledAt when)
{
    const QString finalPath = destination + QStringLiteral("/Earlier/C0001.MP4");
    const QString partial = finalPath + PartialSuffix::current;
    QDir().mkpath(destination + QStringLiteral("/Earlier"));
    const LedgerEntry entry = entryFor(cardRoot, QStringLiteral("C0001.MP4"), finalPath);
    Ledger earlier(ledgerPath);
    const Expected<quint64> ticket = earlier.journal().partialStarting(partial);
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(QFile::copy(cardRoot + QStringLiteral("/C0001.MP4"), partial));
    ASSERT_TRUE(earlier.journal().finishing({{*ticket, partial, entry}}));
    if (when == KilledAt::besideItsEmptyClaim) {
        ASSERT_TRUE(QFile(finalPath).open(QIODevice::WriteOnly));
    }
    if (when == KilledAt::afterTheRename) {
        ASSERT_TRUE(QFile::rename(partial, finalPath));
    }
}

} // namespace

TEST(OffloadRecovery, AnInterruptedCopyIsRecordedOnceAndNeverCopiedAgain)
{
    for (const KilledAt when : {KilledAt::afterTheVerify, KilledAt::besideItsEmptyClaim, KilledAt::afterTheRename}) {
        SCOPED_TRACE(int(when));
        CardFolder card;
        ORVEL_REQUIRE_CARD_FOLDERS(card);
        fillCard(card);
        QTemporaryDir data;
        QTemporaryDir destination;
        const QString ledgerPath = data.filePath(QStringLiteral("ledger.json"));
        leaveInterruptedCopy(ledgerPath, card.root(), destination.path(), when);

        const std::unique_ptr<ModelRig> rig = rigWithLedger(ledgerPath, destination.path(), project);
        rig->mounts->mount(card.root(), QStringLiteral("A036"), cardUuid);
        ASSERT_TRUE(rig->waitForSession(card.root()));
        EXPECT_EQ(rig->model->cardController().session()->newClips().size(), 3)
            << "the recovered copy counts as offloaded at once";

        const std::optional<OffloadSummary> summary = rig->offload();
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->copied, 3);
        EXPECT_EQ(summary->failed, 0) << summary->failures.join(u'\n').toStdString();
        EXPECT_EQ(recordsOnDisk(ledgerPath), each(1));
        const QStringList copies = filesBelow(destination.path());
        EXPECT_EQ(copies.size(), 4) << copies.join(u' ').toStdString();
        EXPECT_TRUE(copies.contains(QStringLiteral("Earlier/C0001.MP4")));
        EXPECT_TRUE(CopyJournal(data.filePath(QStringLiteral("ledger.journal"))).leftovers().isEmpty());
    }
}

// The plan is made from the ledger as it is when Offload is pressed, not as it was when the card was scanned; a
// re-offload the user asked for still copies again.
TEST(OffloadRecovery, ThePlanFollowsTheLedgerAtTheStartAndAReoffloadAskedForStillCopies)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    fillCard(card);
    QTemporaryDir data;
    QTemporaryDir destination;
    const QString ledgerPath = data.filePath(QStringLiteral("ledger.json"));
    const std::unique_ptr<ModelRig> rig = rigWithLedger(ledgerPath, destination.path(), project);
    rig->mounts->mount(card.root(), QStringLiteral("A036"), cardUuid);
    ASSERT_TRUE(rig->waitForSession(card.root()));
    ASSERT_EQ(rig->model->cardController().session()->newClips().size(), 4);

    const QString elsewhere = destination.filePath(QStringLiteral("Elsewhere/C0002.MP4"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    ASSERT_TRUE(QFile::copy(card.root() + QStringLiteral("/C0002.MP4"), elsewhere));
    rig->model->ledger().add(entryFor(card.root(), QStringLiteral("C0002.MP4"), elsewhere), false);

    std::optional<OffloadSummary> summary = rig->offload();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->copied, 3);
    EXPECT_EQ(recordsOnDisk(ledgerPath), each(1));
    EXPECT_EQ(filesBelow(destination.path()).size(), 4);

    rig->model->cardController().finishSession();
    ASSERT_TRUE(waitUntil(
        [&] {
            return rig->model->cardController().session() && !rig->model->cardController().isScanning()
                && rig->model->cardController().session()->phase() == OffloadSession::Phase::ready;
        },
        HangLimit::copyMsecs));
    rig->windows.autoAnswer = true;
    rig->model->offloadController().setReoffloadMode(ReoffloadMode::everything);
    summary = rig->offload();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->copied, 4);
    EXPECT_EQ(recordsOnDisk(ledgerPath), each(2));
    EXPECT_EQ(filesBelow(destination.path()).size(), 8);
}

// The disk that holds the ledger is full: the copies are made and verified but cannot be recorded. Nothing crashes,
// nothing is lost, and once there is room again every copy is recorded exactly once and none is made twice.
TEST(OffloadRecovery, ALedgerThatCannotBeSavedOnAFullDiskLosesNothingAndCopiesNothingTwice)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    fillCard(card);
    // Room for the journal, and no file more: the ledger's atomic rewrite needs a new file, and fails.
    SmallTmpfs data(1 << 20, 2);
    ORVEL_REQUIRE_TMPFS(data);
    QTemporaryDir destination;
    const QString ledgerPath = data.path(QStringLiteral("ledger.json"));

    const auto run = [&](bool offloads) {
        const std::unique_ptr<ModelRig> rig = rigWithLedger(ledgerPath, destination.path(), project);
        rig->mounts->mount(card.root(), QStringLiteral("A036"), cardUuid);
        EXPECT_TRUE(rig->waitForSession(card.root()));
        if (!offloads) {
            EXPECT_TRUE(rig->model->cardController().session()->newClips().isEmpty())
                << "nothing is offered a second time";
            return;
        }
        const std::optional<OffloadSummary> summary = rig->offload();
        EXPECT_FALSE(summary) << "the ledger reports that it could not save";
        EXPECT_FALSE(rig->model->ledger().lastError().isEmpty());
        EXPECT_EQ(rig->model->cardController().session()->summary().value_or(OffloadSummary{}).copied, 4);
    };
    run(true);
    run(false); // started again while the disk is still full
    ASSERT_TRUE(data.grow(1 << 20, 100));
    run(false);

    EXPECT_EQ(recordsOnDisk(ledgerPath), each(1));
    EXPECT_EQ(filesBelow(destination.path()).size(), 4) << filesBelow(destination.path()).join(u' ').toStdString();
    EXPECT_TRUE(CopyJournal(data.path(QStringLiteral("ledger.journal"))).leftovers().isEmpty());
}
