#include "app/ModelFixture.h"
#include "scanning/LedgerReader.h"
#include "support/DamagingFolder.h"
#include "support/HangLimit.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

// The record of earlier offloads on a disk that fails every other read: start after start, the same card is judged
// against it, in the order the application runs (start, scan, classify, offload, record). A read that fails is asked
// again, so the card's files are copied once in all, however often the disk fails.
namespace {

const QString cardUuid = QStringLiteral("2026-0098");
const QString project = QStringLiteral("Wedding");
constexpr int cardFileCount = 40;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void fill(CardFolder &card)
{
    for (int i = 1; i <= cardFileCount; ++i)
        card.write(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')), QByteArray(20'000 + i, char('a' + i % 26)));
}

} // namespace

TEST(FailingLedgerDisk, FourStartsWithTheSameCardCopyItsFilesOnceInAll)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    for (const bool directIo : {false, true}) {
        SCOPED_TRACE(directIo ? "without the kernel's cache" : "through the page cache");
        CardFolder card;
        ORVEL_REQUIRE_CARD_FOLDERS(card);
        fill(card);
        QTemporaryDir destination;
        QByteArray ledger = "[]";
        qsizetype copied = 0;
        for (int start = 1; start <= 4; ++start) {
            SCOPED_TRACE(start);
            // Every start finds the ledger on the failing disk, as the last start saved it.
            DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                                DamagingFolder::BadSector{QStringLiteral("ledger.json"), ledger, 0, directIo,
                                                          DamagingFolder::BadSector::Failing::everyOther});
            ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
            {
                const std::unique_ptr<ModelRig> rig =
                    rigWithLedger(disk.path() + QStringLiteral("/ledger.json"), destination.path(), project);
                EXPECT_FALSE(rig->model->ledger().damage());
                EXPECT_EQ(rig->model->ledger().count(), start == 1 ? 0 : cardFileCount);
                rig->mounts->mount(card.root(), QStringLiteral("A098"), cardUuid);
                ASSERT_TRUE(rig->waitForSession(card.root()));
                const qsizetype fresh = rig->model->cardController().session()->newClips().size();
                EXPECT_EQ(fresh, start == 1 ? cardFileCount : 0);
                if (fresh > 0) {
                    const std::optional<OffloadSummary> made = rig->offload();
                    ASSERT_TRUE(made);
                    ASSERT_EQ(made->failed, 0);
                    copied += made->copied;
                }
                ASSERT_TRUE(rig->model->ledger().waitForSaved(QDeadlineTimer(HangLimit::msecs)));
            }
            ledger = contents(disk.backingPath() + QStringLiteral("/ledger.json"));
            EXPECT_EQ(QDir(disk.backingPath()).entryList({QStringLiteral("ledger.json*")}, QDir::Files),
                      QStringList{QStringLiteral("ledger.json")})
                << "nothing was set aside";
        }
        EXPECT_EQ(copied, cardFileCount);
        EXPECT_EQ(filesBelow(destination.path()).size(), cardFileCount);
    }
}

// A sector of the ledger the disk cannot read, then the disk answering again: the main window's notice says the disk
// failed a read and what to check, not that the record is damaged; the start that reads the set-aside record to its end
// says how many copies came back, and the card's files count as offloaded again, none copied twice.
TEST(FailingLedgerDisk, TheNoticeSaysTheDiskFailedAReadAndThenHowManyCopiesCameBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    fill(card);
    QTemporaryDir destination;
    QTemporaryDir sound;
    {
        const std::unique_ptr<ModelRig> rig =
            rigWithLedger(sound.filePath(QStringLiteral("ledger.json")), destination.path(), project);
        rig->mounts->mount(card.root(), QStringLiteral("A098"), cardUuid);
        ASSERT_TRUE(rig->waitForSession(card.root()));
        const std::optional<OffloadSummary> made = rig->offload();
        ASSERT_TRUE(made);
        ASSERT_EQ(made->failed, 0);
        ASSERT_EQ(made->copied, cardFileCount);
    }
    const QByteArray ledger = contents(sound.filePath(QStringLiteral("ledger.json")));
    const qsizetype badByte = ledger.size() / 2;
    // Without the kernel's cache, what can be read is every sector before the one that holds the bad byte.
    const qsizetype kept = LedgerReader::salvage(ledger.left(badByte / 512 * 512)).whole.size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, cardFileCount);
    DamagingFolder disk(QStringLiteral(ORVEL_FLIP_FS),
                        DamagingFolder::BadSector{QStringLiteral("ledger.json"), ledger, badByte, true});
    ASSERT_FALSE(disk.path().isEmpty()) << disk.error().toStdString();
    const QString ledgerPath = disk.path() + QStringLiteral("/ledger.json");
    {
        const std::unique_ptr<ModelRig> rig = rigWithLedger(ledgerPath, destination.path(), project);
        ASSERT_TRUE(rig->model->ledger().damage());
        const QString aside = rig->model->ledger().damage()->filePath;
        EXPECT_TRUE(aside.startsWith(disk.path() + QStringLiteral("/ledger.json.unread-"))) << aside.toStdString();
        EXPECT_EQ(rig->model->historyController().damageNotice(),
                  QStringLiteral("The disk holding Orvel’s data failed to read its record of earlier offloads, even when "
                                 "asked again: Orvel kept the %1 copies recorded before the part it couldn’t read, and "
                                 "files offloaded after those may show as new. Check that disk and its connection. The "
                                 "record was kept as %2, and Orvel reads it again each time it starts until it reads to "
                                 "its end.")
                      .arg(kept)
                      .arg(aside));
        ASSERT_TRUE(rig->model->ledger().waitForSaved(QDeadlineTimer(HangLimit::msecs)));
    }
    disk.kill();
    ASSERT_TRUE(disk.mountAgain());
    const std::unique_ptr<ModelRig> rig = rigWithLedger(ledgerPath, destination.path(), project);
    EXPECT_EQ(rig->model->historyController().damageNotice(),
              QStringLiteral("Orvel read to its end the record of earlier offloads it had set aside when the disk failed "
                             "a read, and took back the %1 copies recorded there that were missing.")
                  .arg(cardFileCount - kept));
    rig->mounts->mount(card.root(), QStringLiteral("A098"), cardUuid);
    ASSERT_TRUE(rig->waitForSession(card.root()));
    EXPECT_EQ(rig->model->cardController().session()->newClips().size(), 0);
    EXPECT_EQ(rig->model->ledger().count(), cardFileCount);
    EXPECT_EQ(filesBelow(destination.path()).size(), cardFileCount);
}
