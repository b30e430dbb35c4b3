#include "engine/Copier.h"
#include "engine/StillReadyCheck.h"
#include "platform/UdevDatabase.h"
#include "scanning/CopyPlaces.h"

#include "support/CardImage.h"
#include "support/DamagingFolder.h"
#include "support/HangLimit.h"
#include "support/SentencePrinters.h"
#include "support/TestTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimeZone>
#include <QtConcurrent>

#include <chrono>
#include <future>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QStringList cardFiles{QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QStringLiteral("DCIM/100CANON/IMG_0002.JPG")};

// The card as the application sees it: known by its file system's UUID.
CardVolume volumeOf(const CardImage &image, const QString &label)
{
    const QString uuid = UdevDatabase::blockProperties(image.device()).value(QStringLiteral("ID_FS_UUID"));
    return CardVolume{image.mountPoint(), label, uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid)};
}

// An entry for every file of the card, its copy at `copyFolder`/<name>, as a run records it.
QHash<QString, LedgerEntry> entriesFor(const CardVolume &card, const QString &copyFolder)
{
    QHash<QString, LedgerEntry> entries;
    const CardInventory inventory =
        StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), {});
    for (const Clip &clip : inventory.newClips) {
        const QString copy = copyFolder + u'/' + QFileInfo(clip.relativePath).fileName();
        const QString key = clip.ledgerKey(card.volumeIdentity());
        entries.insert(key, withCopyTime(LedgerEntry{key, card.name, clip.relativePath, copy, clip.size, {}, {}},
                                         CopyLook::at(copy)));
    }
    return entries;
}

// Two photos on a card folder and their copies on a destination whose FUSE helper can be made to hang (a network
// folder whose server goes away); its path is empty when the helper could not start.
struct HangingCopies
{
    DamagingFolder network{QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("CR3"), DamagingFolder::Hanging{}};
    TestTree cardFolder;

    // The check of the card against its copies, as the erase makes it at the confirmation; none, with the test failed,
    // when the copies could not be written or were not seen as offloaded.
    std::optional<StillReadyCheck> check()
    {
        for (const char *name : {"A.CR3", "B.CR3"}) {
            const QByteArray bytes(30000, name[0]);
            cardFolder.write(QStringLiteral("DCIM/") + QLatin1String(name), bytes);
            QFile copy(network.path() + u'/' + QLatin1String(name));
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
                return ADD_FAILURE() << "no copy written: " << copy.errorString().toStdString(), std::nullopt;
        }
        const CardVolume card{cardFolder.root(), QStringLiteral("CARD"), QStringLiteral("1234-ABCD")};
        const QHash<QString, LedgerEntry> entries = entriesFor(card, network.path());
        const CardInventory inventory =
            StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), entries);
        if (inventory.offloaded.size() != 2)
            return ADD_FAILURE() << inventory.offloaded.size() << " files offloaded of 2", std::nullopt;
        return StillReadyCheck::atConfirmation(card, FileRules::standard(), entries, inventory, {});
    }
};

} // namespace

// FAT, exFAT and FUSE file systems number files as they are looked up, and an external drive is often exFAT: once
// the kernel forgets the copies (here: every cache dropped, as any program may), they come back with new numbers.
// The look again before the erase does not take that for a change; a copy written to after it was compared is still
// seen, by its time.
TEST(StillReadyCheckSystem, CopiesOnAnExfatDriveAreNotRefusedForTheirNewFileNumbers)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const struct
    {
        const char *what;
        bool writeToACopy;
        std::optional<QString> refusal;
        bool driveGoes = false; // the copies' drive is unmounted after the comparison
    } cases[] = {
        {"nothing written", false, std::nullopt},
        {"a copy written to in place",
         true,
         // Its time moved: not the copy compared.
         QStringLiteral("The copy of “DCIM/100CANON/IMG_0001.JPG” changed after Orvel compared it, so %1 "
                        "wasn’t formatted.")
             .arg(CardImage::labelFor(QStringLiteral("ORVELSRC")))},
        // Nothing changed in the copy: its drive went, and the sentence says so.
        {"the copies' drive unmounted", false,
         QStringLiteral("The drive holding the copy of “DCIM/100CANON/IMG_0001.JPG” went away after Orvel compared "
                        "it, so %1 wasn’t formatted.")
             .arg(CardImage::labelFor(QStringLiteral("ORVELSRC"))),
         true},
    };
    for (const auto &c : cases) {
        QString error;
        auto source = CardImage::create(64, QStringLiteral("ORVELSRC"), &error);
        ASSERT_TRUE(source) << error.toStdString();
        auto drive = CardImage::create(64, QStringLiteral("ORVELDST"), &error);
        ASSERT_TRUE(drive) << error.toStdString();
        // Shot a while ago, as a camera's files are: a write now moves a copy's time off it, whatever the second.
        for (int i = 0; i < cardFiles.size(); ++i)
            ASSERT_TRUE(TestTree::setModificationTime(
                source->write(cardFiles.at(i), QByteArray(60000 + i, char('j' + i))),
                QDateTime::fromSecsSinceEpoch(1700000000 + 60 * i, QTimeZone::utc())));
        const CardVolume card = volumeOf(*source, source->label());
        const QString footage = drive->path(QStringLiteral("Footage"));
        ASSERT_TRUE(QDir().mkpath(footage));
        for (const QString &file : cardFiles)
            ASSERT_TRUE(Copier::copyAndVerify(source->path(file), footage + u'/' + QFileInfo(file).fileName()).ok());
        QHash<QString, LedgerEntry> entries = entriesFor(card, footage);
        const CopyPlaces places = CopyPlaces::current();
        for (LedgerEntry &entry : entries)
            entry = withPlace(entry, places);
        const CardInventory inventory =
            StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), entries);
        ASSERT_EQ(inventory.offloaded.size(), 2) << c.what;
        const StillReadyCheck check = StillReadyCheck::atConfirmation(card, FileRules::standard(), entries, inventory, {});
        const StillReadyCheck::Result result = check.run();
        ASSERT_EQ(result.refusal, std::nullopt) << c.what;
        ASSERT_EQ(result.compared.size(), 2) << c.what;

        // The kernel keeps a file it is told to forget while anything holds it (another program glancing at the new
        // drive): the caches are dropped again until the first copy is looked up anew.
        const FileStamp compared = result.compared.first().copy;
        ASSERT_TRUE(waitUntil([&] {
            QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
            if (!drop.open(QIODevice::WriteOnly) || drop.write("2\n") != 2)
                return false;
            drop.close();
            const std::optional<FileStamp> looked = FileStamp::at(result.compared.first().pair.copyPath);
            return looked && looked->inode != compared.inode;
        })) << c.what << ": the kernel never forgot the copy";
        if (c.writeToACopy) {
            const int fd = ::open(QFile::encodeName(footage + QStringLiteral("/IMG_0001.JPG")).constData(),
                                  O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, "x", 1, 100), 1);
            ::close(fd);
        }
        if (c.driveGoes) {
            QString why;
            ASSERT_TRUE(drive->unmount(&why)) << why.toStdString();
        } else {
            const std::optional<FileStamp> now = FileStamp::at(result.compared.first().pair.copyPath);
            ASSERT_TRUE(now) << c.what;
            EXPECT_NE(now->inode, result.compared.first().copy.inode) << c.what << ": the copy has a new number";
        }
        EXPECT_EQ(check.lookAgain(result), c.refusal) << c.what;
    }
}

// The card's file system reached through a second, read-only loop device of its image, mounted where the copies were
// recorded: every copy there holds its file's bytes, size and time, on another device than the card's. It is the
// card all the same, known by its UUID: no copy, the erase refused, each copy told as being on the card, and the
// card's UUID never kept as the place of a copy, whether the entries knew their places or not.
TEST(StillReadyCheckSystem, ACopyOnTheCardThroughAnotherLoopDeviceIsNoCopy)
{
    ORVEL_REQUIRE_REAL_CARDS();
    for (const bool placed : {false, true}) {
        QString error;
        auto image = CardImage::create(64, QStringLiteral("ORVELTWO"), &error);
        ASSERT_TRUE(image) << error.toStdString();
        for (int i = 0; i < cardFiles.size(); ++i) {
            const QByteArray bytes(50000 + i, char('m' + i));
            ASSERT_FALSE(image->write(cardFiles.at(i), bytes).isEmpty());
            ASSERT_FALSE(image->write(QStringLiteral(".Archive/Footage/") + QFileInfo(cardFiles.at(i)).fileName(), bytes)
                             .isEmpty());
        }
        // Unmounted while the second device is attached, so that it reads what was written.
        ASSERT_TRUE(image->unmount(&error)) << error.toStdString();
        const std::unique_ptr<CardImage::SecondDevice> second = image->attachAgain(true, QStringLiteral("ro"), &error);
        ASSERT_TRUE(second) << error.toStdString();
        const QString view = second->mountPoint();
        ASSERT_TRUE(image->mount(&error)) << error.toStdString();

        const CardVolume card = volumeOf(*image, image->label());
        ASSERT_TRUE(card.uuid) << "the card's UUID is known";
        QHash<QString, LedgerEntry> entries = entriesFor(card, view + QStringLiteral("/.Archive/Footage"));
        const CopyPlaces places = CopyPlaces::current();
        for (LedgerEntry &entry : entries) {
            if (placed)
                entry = withPlace(entry, places);
            ASSERT_EQ(entry.hasPlace(), placed);
            LedgerEntry noted = entry;
            EXPECT_FALSE(notePlace(noted, places)) << placed << ": the card's UUID is no place of a copy";
        }
        const CardInventory inventory =
            StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), entries);
        ASSERT_EQ(inventory.offloaded.size(), 2) << placed << ": size and time alone call both files offloaded";
        StillReadyCheck check = StillReadyCheck::atConfirmation(card, FileRules::standard(), entries, inventory, {});
        QList<LedgerEntry> wanting;
        check.foundWanting = [&wanting](const LedgerEntry &copy) { wanting.append(copy); };
        const StillReadyCheck::Result result = check.run();
        EXPECT_EQ(result.refusal,
                  QStringLiteral("The copy of “DCIM/100CANON/IMG_0001.JPG” is on %1 itself, so it wasn’t "
                                 "formatted.")
                      .arg(image->label()))
            << placed;
        EXPECT_TRUE(result.confirmed.isEmpty()) << placed;
        EXPECT_TRUE(result.placed.isEmpty()) << placed;
        ASSERT_EQ(wanting.size(), 2) << placed;
        for (const LedgerEntry &copy : std::as_const(wanting))
            EXPECT_EQ(copy.wantingBecause, LedgerEntry::Wanting::onCard) << placed;
    }
}

// A destination whose FUSE helper stops answering (a network folder whose server went away) holds every look at a
// copy for ever. The check does not: after the drive has answered nothing for its limit it ends with the drive's
// sentence, and a stop ends it at once, a read still hanging either way; nothing is told as found wanting.
TEST(StillReadyCheckSystem, ADestinationThatHangsEndsTheCheck)
{
    for (const bool stopped : {false, true}) {
        HangingCopies copies;
        if (copies.network.path().isEmpty())
            GTEST_SKIP() << copies.network.error().toStdString();
        DamagingFolder &network = copies.network;
        std::optional<StillReadyCheck> made = copies.check();
        ASSERT_TRUE(made) << stopped;
        StillReadyCheck check = *made;
        const auto wanting = std::make_shared<std::atomic<int>>(0);
        check.foundWanting = [wanting](const LedgerEntry &) { ++*wanting; };
        // Told once a look at a copy is under way: from then on it hangs.
        const auto looking = std::make_shared<std::promise<void>>();
        const auto told = std::make_shared<std::once_flag>();
        check.look = [looking, told](const QString &path) {
            std::call_once(*told, [&] { looking->set_value(); });
            return CopyLook::at(path);
        };
        std::stop_source stop;
        check.stop = stop.get_token();
        // Far past a scan of two files on a busy machine: the limit is reached while a look at a copy hangs.
        if (!stopped)
            check.quietLimit = std::chrono::seconds(10);
        ASSERT_TRUE(network.hangNow());
        QFuture<StillReadyCheck::Result> result = QtConcurrent::run([check] { return check.run(); });
        if (stopped) {
            ASSERT_EQ(looking->get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
            stop.request_stop();
        }
        const bool ended = QTest::qWaitFor([&] { return result.isFinished(); }, 120000);
        if (!ended)
            network.kill(); // lets the hung check go
        ASSERT_TRUE(ended) << stopped << ": the check ended while the drive hung";
        const StillReadyCheck::Result checked = result.result();
        EXPECT_EQ(checked.refusal,
                  stopped ? QStringLiteral("Orvel stopped comparing, so CARD wasn’t formatted.")
                          : QStringLiteral("The destination drive stopped answering, so CARD wasn’t formatted."));
        EXPECT_EQ(wanting->load(), 0) << stopped;
        // The read still hanging fails once the helper is gone.
        network.kill();
    }
}

// The look again at the copies, right before the erase, on a destination whose FUSE helper stops answering after the
// comparison: it ends as the check does, after the drive has answered nothing for its limit with the drive's
// sentence, and at once on a stop, a look still hanging either way.
TEST(StillReadyCheckSystem, TheLookAgainAtADestinationThatHangsEnds)
{
    for (const bool stopped : {false, true}) {
        HangingCopies copies;
        if (copies.network.path().isEmpty())
            GTEST_SKIP() << copies.network.error().toStdString();
        DamagingFolder &network = copies.network;
        std::optional<StillReadyCheck> made = copies.check();
        ASSERT_TRUE(made) << stopped;
        StillReadyCheck check = *made;
        std::stop_source stop;
        check.stop = stop.get_token();
        // Far past a look at two files on a busy machine: the limit is reached while a look at a copy hangs.
        check.quietLimit = stopped ? std::chrono::hours(1) : std::chrono::seconds(10);
        const StillReadyCheck::Result compared = check.run();
        ASSERT_EQ(compared.refusal, std::nullopt) << stopped;
        ASSERT_EQ(compared.compared.size(), 2) << stopped;
        ASSERT_TRUE(network.hangNow());
        QFuture<std::optional<QString>> result = QtConcurrent::run([check, compared] {
            return check.lookAgain(compared);
        });
        if (stopped)
            stop.request_stop();
        const bool ended = QTest::qWaitFor([&] { return result.isFinished(); }, 120000);
        if (!ended)
            network.kill(); // lets the hung look go
        ASSERT_TRUE(ended) << stopped << ": the look again ended while the drive hung";
        EXPECT_EQ(result.result(),
                  stopped ? QStringLiteral("CARD wasn’t formatted.")
                          : QStringLiteral("The destination drive stopped answering, so CARD wasn’t formatted."));
        // The look still hanging fails once the helper is gone.
        network.kill();
    }
}
