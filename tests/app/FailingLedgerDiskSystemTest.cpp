#include "app/ModelFixture.h"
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
constexpr int cardFileCount = 40;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        for (int i = 1; i <= cardFileCount; ++i)
            card.write(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')), QByteArray(20'000 + i, char('a' + i % 26)));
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
            const QString ledgerPath = disk.path() + QStringLiteral("/ledger.json");
            {
                ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
                    parts.ledger = std::make_shared<Ledger>(ledgerPath);
                });
                rig.model->settings().setDestinationPath(destination.path());
                rig.model->settings().setLastProject(QStringLiteral("Wedding"));
                rig.model->settings().setSkipShortClips(false);
                EXPECT_FALSE(rig.model->ledger().damage());
                EXPECT_EQ(rig.model->ledger().count(), start == 1 ? 0 : cardFileCount);
                rig.mounts->mount(card.root(), QStringLiteral("A098"), cardUuid);
                ASSERT_TRUE(rig.waitForSession(card.root()));
                const qsizetype fresh = rig.model->cardController().session()->newClips().size();
                EXPECT_EQ(fresh, start == 1 ? cardFileCount : 0);
                if (fresh > 0) {
                    ASSERT_TRUE(waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }));
                    rig.model->offloadController().startOffload();
                    ASSERT_TRUE(waitUntil(
                        [&] {
                            return rig.model->cardController().session()
                                && rig.model->cardController().session()->phase() == OffloadSession::Phase::finished;
                        },
                        HangLimit::copyMsecs));
                    const std::optional<OffloadSummary> summary = rig.model->cardController().session()->summary();
                    ASSERT_TRUE(summary);
                    EXPECT_EQ(summary->failed, 0) << summary->failures.join(u'\n').toStdString();
                    copied += summary->copied;
                }
                ASSERT_TRUE(rig.model->ledger().waitForSaved(QDeadlineTimer(HangLimit::msecs)));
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
