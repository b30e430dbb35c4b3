#include "app/AppModel.h"
#include "app/ModelFixture.h"
#include "app/TestCardsMountSource.h"
#include "platform/DeviceWork.h"
#include "scanning/Ledger.h"
#include "support/CardImage.h"
#include "support/DamagingFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <unistd.h>

namespace {

void writeClips(CardImage &image)
{
    image.write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j'));
    image.write(QStringLiteral("DCIM/100CANON/IMG_0002.CR3"), QByteArray(90000, 'r'));
    image.write(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.XML"), QByteArray("<xml/>"));
}

// A model on the system's real mounts, UDisks2 and disk tools, with temporary stores.
struct RealModel
{
    QTemporaryDir folder;
    QTemporaryDir destination;
    std::unique_ptr<DefaultsStore> defaults;
    FakeWindows windows;
    std::unique_ptr<AppModel> model;

    RealModel()
    {
        defaults = std::make_unique<DefaultsStore>(folder.path() + QStringLiteral("/Orvel.conf"));
        AppModel::Parts parts = quietParts(folder.path(), defaults.get());
        // The machine's other cards (another test run's, a reader's) would take the selection from the test's card.
        parts.watcher = testCardsWatcher();
        model = std::make_unique<AppModel>(std::move(parts));
        model->setWindows(&windows);
        model->settings().setLastProject(QStringLiteral("System"));
        model->settings().setDestinationPath(destination.path());
    }

    // A card image with a few clips, inserted and selected; null, with the test failed, when that did not happen.
    std::unique_ptr<CardImage> insertCard(const QString &label, bool partitioned = false)
    {
        QString error;
        auto image = partitioned ? CardImage::createPartitioned(64, label, &error) : CardImage::create(32, label, &error);
        if (!image) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        writeClips(*image);
        const QString mountPoint = image->mountPoint();
        if (!QTest::qWaitFor([&] { return model->cardController().selectedCardID() == mountPoint; }, 15000)) {
            ADD_FAILURE() << "the card was not selected";
            return nullptr;
        }
        return image;
    }

    bool waitForSession(const QString &path, int msecs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                return model->cardController().session() && model->cardController().session()->card().url == path
                    && !model->cardController().isScanning();
            },
            msecs);
    }

    void offloadAll()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->offloadController().offloadBlocker() == std::nullopt; }, 10000))
            << model->offloadController().offloadBlocker().value_or(QString()).toStdString();
        model->offloadController().startOffload();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model->cardController().session()->phase() == OffloadSession::Phase::finished; }, 60000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model->cardController().cardInventory()->newClips.isEmpty(); }, 10000));
    }
};

} // namespace

TEST(AppModelSystem, ARealCardIsSelectedScannedOffloadedRecordedAndEjected)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto image = real.insertCard(QStringLiteral("ORVELMODEL"));
    ASSERT_TRUE(image);
    const QString mountPoint = image->mountPoint();
    // The files were written after the mount: scan again to see them.
    const std::optional<CardVolume> card = real.model->cardController().selectedCard();
    ASSERT_TRUE(card);
    real.model->cardController().select(*card, false);
    ASSERT_TRUE(real.waitForSession(mountPoint));
    EXPECT_EQ(real.model->cardController().cardInventory()->newClips.size(), 3);

    real.offloadAll();
    EXPECT_EQ(real.model->cardController().session()->summary()->copied, 3);
    EXPECT_EQ(real.model->ledger().count(), 3);
    for (const LedgerEntry &entry : real.model->ledger().entries())
        EXPECT_TRUE(QFileInfo(entry.destinationPath).isFile()) << entry.destinationPath.toStdString();
    EXPECT_TRUE(real.model->cardActions().canFormatSelectedCard());

    QSignalSpy ejected(&real.model->cardActions(), &CardActions::ejectFinished);
    real.model->cardActions().ejectCard(*card);
    ASSERT_TRUE(ejected.wait(30000));
    EXPECT_EQ(real.model->cardActions().ejectError(), std::nullopt);
    // No loop device holds the image any more (its number may serve another card of the machine already).
    EXPECT_FALSE(image->isAttached()) << "the card image is still attached";
    // Other cards may be in this machine's readers: only this one is looked at.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<CardVolume> listed = real.model->watcher().cards();
            return std::none_of(listed.begin(), listed.end(), [&](const CardVolume &c) { return c.url == card->url; });
        },
        10000));
    EXPECT_TRUE(real.model->cardController().session()->cardRemoved()) << "the finished summary stays until Done";
    real.model->cardController().finishSession();
    EXPECT_NE(real.model->cardController().selectedCardID(), std::optional(card->url))
        << "the card that left stayed selected";
}

// A file still open on the card when Eject is chosen (a thumbnail still being read) makes the first unmount fail as
// busy; the eject asks again and succeeds once the file is closed, instead of telling the user "target is busy".
TEST(AppModelSystem, ACardWithAFileStillOpenIsEjectedOnceTheFileIsClosed)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto image = real.insertCard(QStringLiteral("ORVELBUSY"));
    ASSERT_TRUE(image);
    const QString mountPoint = image->mountPoint();
    const std::optional<CardVolume> card = real.model->cardController().selectedCard();
    ASSERT_TRUE(card);

    QFile reading(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG")));
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    // The eject's worker says when it was told busy: only then is the file closed.
    static std::atomic<bool> toldBusy;
    toldBusy = false;
    static QtMessageHandler previous;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.contains(QLatin1String("is busy; asking again to unmount it")))
            toldBusy = true;
        previous(type, context, message);
    });
    QSignalSpy ejected(&real.model->cardActions(), &CardActions::ejectFinished);
    real.model->cardActions().ejectCard(*card);
    const bool busy = QTest::qWaitFor([] { return toldBusy.load(); }, 30000);
    reading.close();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(busy) << "the first unmount did not meet the open file";
    ASSERT_TRUE(ejected.count() > 0 || ejected.wait(30000));
    EXPECT_EQ(real.model->cardActions().ejectError(), std::nullopt);
    EXPECT_FALSE(image->isAttached()) << "the card image is still attached";
}

TEST(AppModelSystem, AnOffloadedCardIsErasedAndComesBackEmptyUnderItsLabelUnlessAFileArrivedAfterTheConfirmation)
{
    ORVEL_REQUIRE_REAL_CARDS();
    RealModel real;
    auto image = real.insertCard(QStringLiteral("ORVELERASE"), true);
    ASSERT_TRUE(image);
    const QString mountPoint = image->mountPoint();
    real.model->cardController().select(*real.model->cardController().selectedCard(), false);
    ASSERT_TRUE(real.waitForSession(mountPoint));
    real.offloadAll();
    ASSERT_TRUE(real.model->cardActions().canFormatSelectedCard());

    // A file the camera adds while the question is open: the last look refuses the erase.
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    ASSERT_EQ(real.windows.confirmations.size(), 1);
    EXPECT_EQ(real.windows.confirmations.first().kind, Confirmation::format);
    const QString late = image->write(QStringLiteral("DCIM/100CANON/IMG_0003.JPG"), QByteArray(5000, 'n'));
    QSignalSpy formatted(&real.model->cardActions(), &CardActions::formatFinished);
    real.windows.pendingAnswer(true);
    ASSERT_TRUE(formatted.wait(120000));
    EXPECT_EQ(real.model->cardActions().formatState(),
              FormatState::failedWith(
                  QStringLiteral("Something on ORVELERASE changed and isn’t offloaded yet, so it wasn’t formatted.")));
    EXPECT_TRUE(QFileInfo::exists(late));

    // Without it: erased, mounted again under its label, selected again with nothing on it.
    ASSERT_TRUE(QFile::remove(late));
    real.windows.autoAnswer = true;
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    ASSERT_TRUE(formatted.wait(120000));
    EXPECT_EQ(real.model->cardActions().formatState(), FormatState::formattedCard(QStringLiteral("ORVELERASE")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return real.model->cardController().session() && !real.model->cardController().isScanning(); }, 30000));
    const std::optional<CardVolume> again = real.model->cardController().selectedCard();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, QStringLiteral("ORVELERASE"));
    EXPECT_EQ(real.model->offloadController().offloadBlocker(), QStringLiteral("This card is empty"));
    EXPECT_EQ(real.model->cardActions().formatState(), FormatState::formattedCard(QStringLiteral("ORVELERASE")));
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(again->url).isEmpty(everything));
    EXPECT_EQ(real.model->ledger().count(), 3) << "the copies and their records stay";
}

TEST(AppModelSystem, ACopyDamagedOnItsWayIsNeitherKeptNorRecordedAndTheCardIsNotErased)
{
    ORVEL_REQUIRE_REAL_CARDS();
    // The raw file is planned as "…_System_0002.cr3".
    DamagingFolder damaging(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("System_0002"));
    ASSERT_FALSE(damaging.path().isEmpty()) << damaging.error().toStdString();
    RealModel real;
    real.model->settings().setDestinationPath(damaging.path());
    auto image = real.insertCard(QStringLiteral("ORVELFAULT"));
    ASSERT_TRUE(image);
    const QString mountPoint = image->mountPoint();
    real.model->cardController().select(*real.model->cardController().selectedCard(), false);
    ASSERT_TRUE(real.waitForSession(mountPoint));

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return real.model->offloadController().offloadBlocker() == std::nullopt; }, 10000));
    real.model->offloadController().startOffload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return real.model->cardController().session()->phase() == OffloadSession::Phase::finished; }, 60000));
    const OffloadSummary summary = *real.model->cardController().session()->summary();
    EXPECT_EQ(summary.copied, 2);
    EXPECT_EQ(summary.failed, 1);
    ASSERT_EQ(summary.failures.size(), 1);
    EXPECT_TRUE(summary.failures.first().contains(QLatin1String("IMG_0002"))) << summary.failures.first().toStdString();

    // Nothing at the destination carries the damaged file's name, finished or half-done.
    QStringList names;
    QDirIterator files(damaging.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << files.nextFileInfo().fileName();
    EXPECT_EQ(names.filter(QStringLiteral("System_0002")), QStringList()) << names.join(u' ').toStdString();
    EXPECT_EQ(real.model->ledger().count(), 2);
    for (const LedgerEntry &entry : real.model->ledger().entries())
        EXPECT_FALSE(entry.sourceRelativePath.contains(QLatin1String("IMG_0002")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !real.model->cardController().isScanning(); }, 10000));
    EXPECT_FALSE(real.model->cardActions().canFormatSelectedCard());
    real.model->cardActions().confirmFormat(CardRef::of(*real.model->cardController().selectedCard()));
    EXPECT_TRUE(real.windows.confirmations.isEmpty()) << "an erase was offered for a card not fully offloaded";
}

// A ledger on a disk that stops answering (a home folder on a network server that went away): the quit gives up on its
// last save within the budget, and the model's end then does not wait for that save for ever either.
TEST(AppModelSystem, AQuitThatGaveUpOnTheLedgersSaveDoesNotWaitForItAgainAtTheEnd)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "FUSE needs root";
    DamagingFolder store(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("//"));
    ASSERT_FALSE(store.path().isEmpty()) << store.error().toStdString();
    ModelRig rig([&](AppModel::Parts &parts, ModelRig &) {
        parts.ledger = std::make_shared<Ledger>(store.path() + QStringLiteral("/ledger.json"));
    });
    // The start's look at an earlier run's copies is over before the folder stops answering.
    ASSERT_TRUE(DeviceWork::waitForAllJobs(QDeadlineTimer(30000)));
    store.stopAnswering();

    LedgerEntry entry;
    entry.sourceKey = QStringLiteral("1234-ABCD|DCIM/A.JPG|10|nodate");
    entry.destinationPath = QStringLiteral("/srv/Footage/a_0001.jpg");
    entry.size = 10;
    entry.sha256 = QString(64, u'0');
    entry.offloadedAt = QDateTime::currentDateTimeUtc();
    rig.model->ledger().add(entry, false);
    EXPECT_FALSE(rig.model->shutDown(QDeadlineTimer(500))) << "the save reached a folder that does not answer";
    // Returns: the ledger, whose writer still waits on the folder, is left to it.
    rig.model.reset();
    store.kill();
}
