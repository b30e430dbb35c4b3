// Cameras write many files of one size. A destination name the ledger gives to one card file must never go to
// another, or the other file's copy would pass for the first one's and the card could be erased with the first file
// copied nowhere. Each start below is a new model on the same ledger, as each start of Orvel is a new process.
#include "app/ModelFixture.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "scanning/Ledger.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 photoSize = 500000;
const QString uuid = QStringLiteral("5A1E-0001");

// A photo of the card's one size, with its own bytes, shot at `shot` (seconds since 1970), as a camera leaves it.
void shoot(CardFolder &card, const QString &name, char fill, qint64 shot)
{
    const QString path = card.write(QStringLiteral("DCIM/100CANON/") + name, QByteArray(photoSize, fill));
    ASSERT_FALSE(path.isEmpty()) << name.toStdString();
    const timespec times[2] = {{time_t(shot), 0}, {time_t(shot), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// One start of the application on the ledger at `ledgerPath`, with the card put in and scanned.
struct Start
{
    ModelRig rig;

    Start(const QString &ledgerPath, const QString &destination, const CardFolder &card)
        : rig([&](AppModel::Parts &parts, ModelRig &) { parts.ledger = std::make_shared<Ledger>(ledgerPath); })
    {
        rig.model->settings().setLastProject(QStringLiteral("Trip"));
        rig.model->settings().setDestinationPath(destination);
        rig.model->settings().setEjectAfterOffload(false);
        rig.mounts->mount(card.root(), QStringLiteral("TRIPCARD"), uuid);
    }

    std::shared_ptr<OffloadSession> session() const { return rig.model->cardController().session(); }

    // Offloads what the card offers and waits for the run's end; the number of files copied.
    qint64 offload()
    {
        if (!waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }))
            return ADD_FAILURE() << rig.model->offloadController().offloadBlocker()->toStdString(), -1;
        rig.model->offloadController().startOffload();
        if (!waitUntil([&] { return session()->phase() == OffloadSession::Phase::finished; }, HangLimit::copyMsecs))
            return ADD_FAILURE() << "the offload never ended", -1;
        return session()->summary()->copied;
    }
};

// Where the ledger at `ledgerPath` records each card file's copy, by the file's name.
QHash<QString, QString> copiesIn(const QString &ledgerPath)
{
    QHash<QString, QString> copies;
    for (const LedgerEntry &entry : Ledger(ledgerPath).entries())
        copies.insert(QFileInfo(entry.sourceRelativePath).fileName(), entry.destinationPath);
    return copies;
}

QStringList namesOf(const QList<Clip> &clips)
{
    QStringList names;
    for (const Clip &clip : clips)
        names << QFileInfo(clip.relativePath).fileName();
    names.sort();
    return names;
}

} // namespace

TEST(RecordedCopyNames, ANewFileOfTheSameSizeNeverTakesTheNameOfADeletedCopyAndTheCardIsNotReadyToFormat)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    QTemporaryDir stores;
    QTemporaryDir destination;
    const QString ledgerPath = stores.filePath(QStringLiteral("ledger.json"));
    for (int i = 1; i <= 4; ++i)
        shoot(card, QStringLiteral("IMG_000%1.JPG").arg(i), char('a' + i), 1700000000 + 60 * i);

    {
        Start first(ledgerPath, destination.path(), card);
        ASSERT_TRUE(first.rig.waitForSession(card.root()));
        ASSERT_EQ(first.offload(), 4);
    }
    const QHash<QString, QString> before = copiesIn(ledgerPath);
    ASSERT_EQ(before.size(), 4);
    // The two copies with the highest numbers are deleted at the destination, and the camera shoots once more.
    const QString freed3 = before.value(QStringLiteral("IMG_0003.JPG"));
    const QString freed4 = before.value(QStringLiteral("IMG_0004.JPG"));
    ASSERT_TRUE(freed3.endsWith(QStringLiteral("_Trip_0003.jpg")) && freed4.endsWith(QStringLiteral("_Trip_0004.jpg")))
        << freed3.toStdString() << ", " << freed4.toStdString();
    ASSERT_TRUE(QFile::remove(freed3) && QFile::remove(freed4));
    shoot(card, QStringLiteral("IMG_0300.JPG"), 'z', 1700000000 + 600);

    {
        Start second(ledgerPath, destination.path(), card);
        ASSERT_TRUE(second.rig.waitForSession(card.root()));
        EXPECT_EQ(namesOf(second.session()->inventory().newClips), QStringList{QStringLiteral("IMG_0300.JPG")});
        ASSERT_EQ(second.offload(), 1);
    }
    const QString added = copiesIn(ledgerPath).value(QStringLiteral("IMG_0300.JPG"));
    EXPECT_NE(added, freed3);
    EXPECT_NE(added, freed4);
    EXPECT_TRUE(added.endsWith(QStringLiteral("_Trip_0005.jpg"))) << added.toStdString();
    EXPECT_FALSE(QFile::exists(freed3));
    EXPECT_FALSE(QFile::exists(freed4));

    Start third(ledgerPath, destination.path(), card);
    ASSERT_TRUE(third.rig.waitForSession(card.root()));
    const CardInventory inventory = third.session()->inventory();
    EXPECT_EQ(namesOf(inventory.missing),
              (QStringList{QStringLiteral("IMG_0003.JPG"), QStringLiteral("IMG_0004.JPG")}));
    EXPECT_EQ(namesOf(inventory.offloaded), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                                                          QStringLiteral("IMG_0300.JPG")}));
    EXPECT_EQ(third.session()->missingIDs(),
              (QSet<QString>{QStringLiteral("DCIM/100CANON/IMG_0003.JPG"),
                             QStringLiteral("DCIM/100CANON/IMG_0004.JPG")}));
    const std::optional<FormatReadiness> readiness = third.rig.model->cardActions().formatReadiness();
    ASSERT_TRUE(readiness);
    EXPECT_EQ(readiness->missingCopies, 2);
    EXPECT_EQ(readiness->pendingText(), QStringLiteral("2 copies missing at the destination"));
}

// A recorded copy written over in place by another file of its size, outside Orvel, is no longer that copy.
TEST(RecordedCopyNames, ACopyWrittenOverByAnotherFileOfItsSizeReadsAsMissing)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    QTemporaryDir stores;
    QTemporaryDir destination;
    const QString ledgerPath = stores.filePath(QStringLiteral("ledger.json"));
    shoot(card, QStringLiteral("IMG_0001.JPG"), 'a', 1700000060);
    shoot(card, QStringLiteral("IMG_0002.JPG"), 'b', 1700000120);
    {
        Start first(ledgerPath, destination.path(), card);
        ASSERT_TRUE(first.rig.waitForSession(card.root()));
        ASSERT_EQ(first.offload(), 2);
    }
    QFile copy(copiesIn(ledgerPath).value(QStringLiteral("IMG_0001.JPG")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(copy.write(QByteArray(photoSize, 'q')), photoSize);
    copy.close();

    Start again(ledgerPath, destination.path(), card);
    ASSERT_TRUE(again.rig.waitForSession(card.root()));
    EXPECT_EQ(namesOf(again.session()->inventory().missing), QStringList{QStringLiteral("IMG_0001.JPG")});
    EXPECT_EQ(namesOf(again.session()->inventory().offloaded), QStringList{QStringLiteral("IMG_0002.JPG")});
    ASSERT_TRUE(again.rig.model->cardActions().formatReadiness());
    EXPECT_EQ(again.rig.model->cardActions().formatReadiness()->missingCopies, 1);
}
