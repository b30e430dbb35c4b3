#include "engine/CardFormatter.h"
#include "engine/Copier.h"
#include "platform/DiskFacts.h"
#include "engine/FormatGuard.h"
#include "engine/FormatReadiness.h"
#include "platform/MountTable.h"
#include "platform/ProcessRunner.h"
#include "platform/VolumeFacts.h"
#include "engine/StillReadyCheck.h"
#include "engine/UDisksEraser.h"
#include "scanning/Ledger.h"
#include "support/CardImage.h"
#include "support/SentencePrinters.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"
#include "support/DamagingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The cards' label, unique to this test program's run.
QString label()
{
    return CardImage::labelFor(QStringLiteral("ORVELFMT"));
}

// An eraser that asks the system's UDisks2, with `patience` for a busy card.
std::shared_ptr<UDisksEraser> systemEraser(BusyPatience patience = {})
{
    return std::make_shared<UDisksEraser>(UDisksClient(QDBusConnection::systemBus(), false), std::move(patience));
}

// The refusal of a card another program uses.
QString inUse()
{
    return QStringLiteral("Another program is using %1, so it wasn’t formatted. Close it and try again.")
        .arg(label());
}

// `folder` mounted again at `at` (a bind mount) until the last copy of the handle goes; none when it could not be,
// errno saying why.
std::shared_ptr<QByteArray> bindMounted(const QString &folder, const QString &at)
{
    const QByteArray target = QFile::encodeName(at);
    if (::mount(QFile::encodeName(folder).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        return nullptr;
    return std::shared_ptr<QByteArray>(new QByteArray(target), [](QByteArray *bound) {
        ::umount2(bound->constData(), MNT_DETACH);
        delete bound;
    });
}

// Copies every clip of the card to `destination`, verified, and records each copy in `ledger`.
void offloadEverything(const CardVolume &card, const QString &destination, Ledger &ledger)
{
    const CardInventory before =
        StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), {});
    for (const Clip &clip : before.newClips) {
        const QString copy = destination + u'/' + clip.relativePath;
        QDir().mkpath(QFileInfo(copy).absolutePath());
        const CopyResult result = Copier::copyAndVerify(clip.url, copy);
        ASSERT_TRUE(result.ok()) << clip.relativePath.toStdString();
        // The copy's time is kept, as a run keeps it.
        ledger.add(withCopyTime(LedgerEntry{clip.ledgerKey(card.volumeIdentity()), card.name, clip.relativePath, copy,
                                            clip.size, result.digest, QDateTime::currentDateTimeUtc()},
                                CopyLook::at(copy)),
                   false);
    }
}

// The card as the user confirms it: its device and its file system as the mount table and udev show them now.
CardIdentity confirmedAs(const CardVolume &card)
{
    const std::optional<VolumeFacts> facts = VolumeFacts::read(card.url, MountTable::read());
    return facts ? CardIdentity{facts->device, facts->uuid} : CardIdentity{};
}

FormatOutcome formatInBackground(const CardFormatter &formatter, const CardVolume &card, const QString &destination,
                                 const CardFormatter::HeldCheck &stillReady, const CardFormatter::StillReady &lookAgain,
                                 const std::optional<QString> &destinationVolume = QStringLiteral("/"))
{
    QFuture<FormatOutcome> future = QtConcurrent::run(
        [=, confirmed = confirmedAs(card)] {
            return formatter.format(card, confirmed, destination, destinationVolume, stillReady, lookAgain);
        });
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
    return future.result();
}

// The re-check, then a look again at what it compared, as the application asks them.
FormatOutcome formatInBackground(const CardFormatter &formatter, const CardVolume &card, const QString &destination,
                                 const StillReadyCheck &stillReady,
                                 const std::optional<QString> &destinationVolume = QStringLiteral("/"))
{
    const auto checked = std::make_shared<std::optional<StillReadyCheck::Result>>();
    return formatInBackground(
        formatter, card, destination,
        [=](const QString &heldAt) {
            StillReadyCheck held = stillReady;
            held.volumePath = heldAt;
            *checked = held.run();
            return (*checked)->refusal;
        },
        [=] { return stillReady.lookAgain(**checked); }, destinationVolume);
}

} // namespace

TEST(CardFormatterSystem, ErasesAnOffloadedCardOnlyWhileNothingNewIsOnIt)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j')).isEmpty());
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/MVI_0002.MP4"), QByteArray(90000, 'v')).isEmpty());
    ASSERT_FALSE(image->write(QStringLiteral("PRIVATE/M4ROOT/C0003.XML"), QByteArray("<xml/>")).isEmpty());

    const CardVolume card{image->mountPoint(), label(), std::nullopt};
    TestTree destination;
    Ledger ledger(destination.path(QStringLiteral("ledger.json")));
    offloadEverything(card, destination.makeFolder(QStringLiteral("Footage")), ledger);
    ASSERT_EQ(ledger.count(), 3);

    // What the user saw when confirming: every file has a verified copy.
    const CardInventory inventory =
        StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), ledger.entriesByKey());
    ASSERT_EQ(inventory.offloaded.size(), 3);
    EXPECT_EQ(FormatReadiness(inventory, {}).pendingText(), std::nullopt);
    const StillReadyCheck stillReady =
        StillReadyCheck::atConfirmation(card, FileRules::standard(), ledger.entriesByKey(), inventory, {});

    const auto runner = std::make_shared<ProcessRunner>();
    const CardFormatter formatter(runner, systemEraser());

    // A file the camera (or anyone) adds after the confirmation has no copy: nothing is erased.
    const QString late = image->write(QStringLiteral("DCIM/100CANON/IMG_0004.JPG"), QByteArray(5000, 'n'));
    EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
              FormatOutcome::refusedWith(QStringLiteral(
                  "“DCIM/100CANON/IMG_0004.JPG” isn’t offloaded yet, so %1 wasn’t formatted.")
                                             .arg(label())));
    // Held still for the check and given back: mounted where it was, and written to as before.
    EXPECT_TRUE(QFileInfo::exists(late));
    EXPECT_EQ(image->udisks().mountPoints(image->blockObjectPath()), QStringList{card.url});
    EXPECT_TRUE(QFileInfo::exists(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))));

    ASSERT_TRUE(QFile::remove(late));

    // The destination folder deleted with every copy in it: its disk is still there to check, and the copies that
    // are gone are the reason. Nothing is erased.
    const QString footage = destination.path(QStringLiteral("Footage"));
    const QString away = destination.path(QStringLiteral("Away"));
    ASSERT_TRUE(QDir().rename(footage, away));
    EXPECT_EQ(formatInBackground(formatter, card, footage, stillReady, std::nullopt),
              FormatOutcome::refusedWith(
                  QStringLiteral("3 copies are no longer at the destination, so %1 wasn’t formatted.").arg(label())));
    ASSERT_TRUE(QDir().rename(away, footage));
    EXPECT_TRUE(QFileInfo::exists(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))));

    // Without them the card is as confirmed: erased with its name and mounted again, empty.
    const FormatOutcome outcome = formatInBackground(formatter, card, destination.root(), stillReady);
    ASSERT_EQ(outcome.kind, FormatOutcome::formatted) << outcome.text.toStdString();
    EXPECT_EQ(outcome.name, label());
    ASSERT_TRUE(outcome.mountPoint);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(*outcome.mountPoint).isEmpty(everything));
    const auto facts = DiskFacts::read(*runner, *outcome.mountPoint);
    ASSERT_TRUE(facts);
    EXPECT_EQ(QStringLiteral("/dev/") + facts->deviceIdentifier, image->device());
    EXPECT_EQ(facts->volumeName, label());
    EXPECT_EQ(facts->filesystemType, QStringLiteral("exfat"));
    // The copies are untouched.
    EXPECT_EQ(QFileInfo(destination.path(QStringLiteral("Footage/DCIM/100CANON/MVI_0002.MP4"))).size(), 90000);
}

// A burst on a real exFAT card: two photos of one size shot in one second. The second one's copy put in place of the
// first one's with its time kept (as `cp -p` does) passes for it by size and time; the last look before the erase
// compares their bytes, refuses naming the file, and leaves the card as it is.
TEST(CardFormatterSystem, RefusesASiblingsCopyPutInPlaceOfAFilesCopy)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    for (const auto &[name, fill] : {std::pair("DCIM/100CANON/IMG_0001.CR3", 'a'),
                                     std::pair("DCIM/100CANON/IMG_0002.CR3", 'b')}) {
        const QString path = image->write(QLatin1String(name), QByteArray(300'000, fill));
        ASSERT_FALSE(path.isEmpty());
        const timespec shot[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), shot, 0), 0);
    }
    const CardVolume card{image->mountPoint(), label(), std::nullopt};
    TestTree destination;
    Ledger ledger(destination.path(QStringLiteral("ledger.json")));
    const QString footage = destination.makeFolder(QStringLiteral("Footage"));
    offloadEverything(card, footage, ledger);
    ASSERT_EQ(ledger.count(), 2);

    const QString culled = footage + QStringLiteral("/DCIM/100CANON/IMG_0001.CR3");
    const QString sibling = footage + QStringLiteral("/DCIM/100CANON/IMG_0002.CR3");
    ASSERT_TRUE(QFile::remove(culled));
    ASSERT_TRUE(QFile::copy(sibling, culled));
    struct stat kept;
    ASSERT_EQ(::stat(QFile::encodeName(sibling).constData(), &kept), 0);
    const timespec times[2] = {kept.st_atim, kept.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(culled).constData(), times, 0), 0);

    const CardInventory inventory =
        StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), ledger.entriesByKey());
    ASSERT_EQ(inventory.offloaded.size(), 2) << "size and time alone call both files offloaded";
    const StillReadyCheck stillReady =
        StillReadyCheck::atConfirmation(card, FileRules::standard(), ledger.entriesByKey(), inventory, {});
    const CardFormatter formatter(std::make_shared<ProcessRunner>(), systemEraser());
    EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
              FormatOutcome::refusedWith(QStringLiteral("The copy of “DCIM/100CANON/IMG_0001.CR3” at the destination "
                                                        "doesn’t match the file on %1, so it wasn’t formatted.")
                                             .arg(label())));
    EXPECT_EQ(QFileInfo(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.CR3"))).size(), 300'000);
}

// A program with a file open on the card (a viewer, a file manager's window on its folder) when the erase unmounts it.
// Kept open past the patience: the card is left as it is, and the user reads who holds it and what to do, not
// UDisks2's "target is busy". Closed while the erase still asks: the card is erased.
TEST(CardFormatterSystem, ACardAProgramStillUsesIsErasedOnceTheProgramLetsGoAndLeftAsItIsOtherwise)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QByteArray photo(40000, 'j');
    const QString held = image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), photo);
    ASSERT_FALSE(held.isEmpty());
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/MVI_0002.MP4"), QByteArray(90000, 'v')).isEmpty());
    const CardVolume card{image->mountPoint(), label(), std::nullopt};
    TestTree destination;
    const auto runner = std::make_shared<ProcessRunner>();
    const auto ready = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    const auto unchanged = []() -> std::optional<QString> { return std::nullopt; };
    const auto openOnCard = [&held] { return ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC); };

    // A patience of no length: the first busy answer is the last.
    int reading = openOnCard();
    ASSERT_GE(reading, 0);
    const CardFormatter impatient(runner, systemEraser(BusyPatience{.length = {}}));
    const FormatOutcome refused = formatInBackground(impatient, card, destination.root(), ready, unchanged);
    EXPECT_EQ(refused, FormatOutcome::refusedWith(inUse())) << refused.text.toStdString();
    ::close(reading);
    QFile kept(held);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the card is no longer mounted where it was";
    EXPECT_EQ(kept.readAll(), photo);
    kept.close();
    EXPECT_EQ(QFileInfo(image->path(QStringLiteral("DCIM/100CANON/MVI_0002.MP4"))).size(), 90000);

    // The file closed as the erase is told the card is busy, well within the patience. The patience is long here:
    // what is tested is that the erase asks again, and a program glancing at the new card on a busy machine (another
    // Orvel, a thumbnailer) must not make it give up.
    std::atomic<int> open{openOnCard()};
    ASSERT_GE(open.load(), 0);
    std::atomic<int> busyAnswers{0};
    const CardFormatter patient(runner, systemEraser(BusyPatience{.length = std::chrono::minutes(1), .toldBusy = [&] {
                                                                      ++busyAnswers;
                                                                      if (const int fd = open.exchange(-1); fd >= 0)
                                                                          ::close(fd);
                                                                  }}));
    const FormatOutcome outcome = formatInBackground(patient, card, destination.root(), ready, unchanged);
    if (const int fd = open.exchange(-1); fd >= 0)
        ::close(fd);
    EXPECT_GE(busyAnswers.load(), 1) << "the first unmount did not meet the open file";
    ASSERT_EQ(outcome.kind, FormatOutcome::formatted) << outcome.text.toStdString();
    ASSERT_TRUE(outcome.mountPoint);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(*outcome.mountPoint).isEmpty(everything));
}

// The user's Stop while a program holds the card, at either unmount: before the check (from where the user had the
// card) and for the erase (the card held read-only). Only the stop ends the asking, the card is left as the user had
// it, mounted where it was, and the sentence says it was not formatted.
TEST(CardFormatterSystem, StopEndsEitherWaitForABusyCardAndLeavesItAsTheUserHadIt)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const CardFormatter::StillReady unchanged = [] { return std::optional<QString>(); };
    const auto runner = std::make_shared<ProcessRunner>();
    const CardFormatter formatter(runner, systemEraser(BusyPatience{.length = std::chrono::hours(1)}));
    const QString photoPath = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");
    for (const bool whileHeld : {false, true}) {
        SCOPED_TRACE(whileHeld ? "busy at the unmount for the erase" : "busy at the unmount before the check");
        QString error;
        auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
        ASSERT_TRUE(image) << error.toStdString();
        const QByteArray photo(40000, 'j');
        ASSERT_FALSE(image->write(photoPath, photo).isEmpty());
        const CardVolume card{image->mountPoint(), label(), std::nullopt};
        TestTree destination;
        std::atomic<int> open{-1};
        const auto openAt = [&open, &photoPath](const QString &volume) {
            open = ::open(QFile::encodeName(volume + u'/' + photoPath).constData(), O_RDONLY | O_CLOEXEC);
            return open.load() >= 0;
        };
        if (!whileHeld) {
            ASSERT_TRUE(openAt(card.url));
        }
        std::atomic<bool> checked = false;
        QString heldAt;
        const CardFormatter::HeldCheck check = [&](const QString &at) {
            checked = true;
            heldAt = at;
            return std::optional<QString>();
        };
        // Opened on the held card before the first try to unmount it for the erase.
        const CardFormatter::StillReady look = [&]() -> std::optional<QString> {
            if (whileHeld && open.load() < 0 && !openAt(heldAt))
                return QStringLiteral("the held card could not be opened");
            return std::nullopt;
        };
        std::stop_source stop;
        std::atomic<int> busyAnswers{0};
        // The user stops as the card is found busy with the test's file; the program then lets go, so that the held
        // card can be given back, which the stop must not keep from happening. Another program glancing at the new
        // card (a second Orvel) is only waited for.
        const auto busy = [&] {
            if (const int fd = open.exchange(-1); fd >= 0) {
                ++busyAnswers;
                stop.request_stop();
                ::close(fd);
            }
        };
        QFuture<FormatOutcome> future = QtConcurrent::run([&] {
            return formatter.format(card, confirmedAs(card), destination.root(), QStringLiteral("/"), check, look,
                                    stop.get_token(), busy);
        });
        ASSERT_TRUE(waitUntil([&] { return future.isFinished(); })) << "the stop did not end the wait";
        if (const int fd = open.exchange(-1); fd >= 0)
            ::close(fd);
        EXPECT_EQ(future.result(), FormatOutcome::refusedWith(QStringLiteral("%1 wasn’t formatted.").arg(label())))
            << future.result().text.toStdString();
        EXPECT_EQ(busyAnswers.load(), 1) << "never found busy with the test's file";
        EXPECT_EQ(checked.load(), whileHeld);
        EXPECT_EQ(image->udisks().mountPoints(image->blockObjectPath()), QStringList{card.url});
        QFile kept(image->path(photoPath));
        ASSERT_TRUE(kept.open(QIODevice::ReadWrite)) << "the card is not mounted as the user had it";
        EXPECT_EQ(kept.readAll(), photo);
    }
}

TEST(CardFormatterSystem, FactsOfARealCardAndOfTheStartupDisk)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::createPartitioned(32, QStringLiteral("ORVELFACTS"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const ProcessRunner runner;
    const auto card = DiskFacts::read(runner, image->mountPoint());
    ASSERT_TRUE(card);
    EXPECT_EQ(QStringLiteral("/dev/") + card->deviceIdentifier, image->device());
    EXPECT_EQ(card->mountPoint, image->mountPoint());
    EXPECT_EQ(card->volumeName, image->label());
    EXPECT_EQ(card->filesystemName, QStringLiteral("exFAT"));
    EXPECT_TRUE(card->isRemovable);
    EXPECT_TRUE(card->isRemovableOrExternal);
    EXPECT_FALSE(card->isInternal);

    const auto boot = DiskFacts::read(runner, QStringLiteral("/"));
    if (!boot)
        GTEST_SKIP() << "the root file system has no block device here";
    EXPECT_EQ(FormatGuard::refusal(*card, image->mountPoint(), boot, boot, QStringLiteral("/tmp")), std::nullopt);
    EXPECT_EQ(FormatGuard::refusal(*boot, QStringLiteral("/"), boot, std::nullopt, std::nullopt),
              QStringLiteral("Orvel only formats memory cards."));
}

// A copy on the card itself is no copy. On a real exFAT card, the copies' folder moved into a hidden folder of the
// card (which the scan sets aside), and a link to it, or a bind mount of it, left in its place: every copy is found
// with its size and time and holds its card file's bytes, but erasing the card would take the only bytes with it.
// The erase is refused saying so, each copy is told as found wanting (it reads missing from then on), and the card
// keeps its files.
TEST(CardFormatterSystem, ACopyOnTheCardItselfIsNoCopy)
{
    ORVEL_REQUIRE_REAL_CARDS();
    for (const bool bindMount : {false, true}) {
        QString error;
        auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
        ASSERT_TRUE(image) << error.toStdString();
        ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j')).isEmpty());
        ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"), QByteArray(90000, 'k')).isEmpty());
        const CardVolume card{image->mountPoint(), label(), std::nullopt};
        TestTree destination;
        Ledger ledger(destination.path(QStringLiteral("ledger.json")));
        const QString footage = destination.makeFolder(QStringLiteral("Footage"));
        offloadEverything(card, footage, ledger);
        ASSERT_EQ(ledger.count(), 2);

        // Moved onto the card with the copies' times, as a file manager moves a folder from one drive to another.
        const QString hidden = image->path(QStringLiteral(".Archive/Footage"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(hidden).path()));
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral("--preserve=timestamps"),
                                                            footage, hidden}),
                  0);
        ASSERT_TRUE(QDir(footage).removeRecursively());
        std::shared_ptr<void> bound;
        if (bindMount) {
            ASSERT_TRUE(QDir().mkpath(footage));
            bound = bindMounted(hidden, footage);
            ASSERT_TRUE(bound) << std::strerror(errno);
        } else {
            ASSERT_TRUE(QFile::link(hidden, footage));
        }

        const CardInventory inventory = StillReadyCheck::freshInventory(card.url, card.volumeIdentity(),
                                                                        FileRules::standard(), ledger.entriesByKey());
        ASSERT_EQ(inventory.offloaded.size(), 2) << bindMount << ": size and time alone call both files offloaded";
        StillReadyCheck stillReady =
            StillReadyCheck::atConfirmation(card, FileRules::standard(), ledger.entriesByKey(), inventory, {});
        const auto wanting = std::make_shared<QStringList>();
        stillReady.foundWanting = [wanting](const LedgerEntry &copy) { wanting->append(copy.sourceRelativePath); };
        const CardFormatter formatter(std::make_shared<ProcessRunner>(), systemEraser());
        // A bind mount of a folder of the card is a second mount of its file system: the card cannot be held still,
        // and is left as a card another program uses, before anything is compared.
        EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
                  FormatOutcome::refusedWith(
                      bindMount ? inUse()
                                : QStringLiteral("The copy of “DCIM/100CANON/IMG_0001.JPG” is on %1 itself, so "
                                                 "it wasn’t formatted.")
                                                  .arg(label())))
            << bindMount;
        wanting->sort();
        EXPECT_EQ(*wanting, bindMount ? QStringList()
                                      : QStringList({QStringLiteral("DCIM/100CANON/IMG_0001.JPG"),
                                                     QStringLiteral("DCIM/100CANON/IMG_0002.JPG")}))
            << bindMount;
        EXPECT_EQ(QFileInfo(image->path(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"))).size(), 90000) << bindMount;
        bound.reset();
        // The link, not what it leads to, goes with the destination.
        QFile::remove(footage);
    }
}

namespace {

// Whether the file system at `path` is mounted read-only.
bool readOnlyAt(const QString &path)
{
    struct statvfs status;
    return ::statvfs(QFile::encodeName(path).constData(), &status) == 0 && (status.f_flag & ST_RDONLY) != 0;
}

// Whether a file on the card at `heldAt` can be opened for writing (made, when `create`).
bool writable(const QString &path, bool create)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void dropInodeCaches()
{
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    ASSERT_TRUE(drop.open(QIODevice::WriteOnly)) << drop.errorString().toStdString();
    ASSERT_EQ(drop.write("2"), 1);
}

} // namespace

// From the first comparison to the erase nothing can write to the card: it is held still, mounted read-only through
// UDisks2 where the check reads it. A program that tries to add a file or to rewrite a compared file in place (to set
// its time back afterwards) fails while the check runs; the kernel forgetting the card's files meanwhile (the FUSE
// helper numbers them anew, as FAT does) changes nothing the erase goes by. Each card is erased.
TEST(CardFormatterSystem, TheCardIsHeldStillFromTheFirstComparisonToTheErase)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const struct
    {
        const char *what;
        std::function<void(const QString &heldAt)> whileCompared; // at the first file read
        std::function<void()> beforeErase;                         // after the comparing, before the unmount
    } cases[] = {
        {"a new file written",
         [](const QString &heldAt) {
             EXPECT_FALSE(writable(heldAt + QStringLiteral("/DCIM/100CANON/IMG_0009.JPG"), true))
                 << "a file was made on the card held still";
         },
         {}},
        {"a compared file rewritten in place",
         [](const QString &heldAt) {
             EXPECT_FALSE(writable(heldAt + QStringLiteral("/DCIM/100CANON/IMG_0001.JPG"), false))
                 << "a file of the card held still was opened for writing";
         },
         {}},
        {"the kernel's inode caches dropped", [](const QString &) { dropInodeCaches(); }, [] { dropInodeCaches(); }},
    };
    for (const auto &c : cases) {
        QString error;
        auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
        ASSERT_TRUE(image) << error.toStdString();
        for (int i = 1; i <= 40; ++i)
            ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                      QByteArray(20000 + i, char('a' + i % 26)))
                             .isEmpty());
        const CardVolume card{image->mountPoint(), label(), std::nullopt};
        TestTree destination;
        Ledger ledger(destination.path(QStringLiteral("ledger.json")));
        offloadEverything(card, destination.makeFolder(QStringLiteral("Footage")), ledger);
        const CardInventory inventory = StillReadyCheck::freshInventory(card.url, card.volumeIdentity(),
                                                                        FileRules::standard(), ledger.entriesByKey());
        ASSERT_EQ(inventory.offloaded.size(), 40) << c.what;
        const StillReadyCheck stillReady =
            StillReadyCheck::atConfirmation(card, FileRules::standard(), ledger.entriesByKey(), inventory, {});
        const CardFormatter formatter(std::make_shared<ProcessRunner>(), systemEraser());

        const auto checked = std::make_shared<std::optional<StillReadyCheck::Result>>();
        const auto acted = std::make_shared<std::atomic<bool>>(false);
        const FormatOutcome outcome = formatInBackground(
            formatter, card, destination.root(),
            [&](const QString &heldAt) {
                EXPECT_TRUE(readOnlyAt(heldAt)) << c.what << ": checked at " << heldAt.toStdString();
                StillReadyCheck held = stillReady;
                held.volumePath = heldAt;
                held.sample = [&c, acted, heldAt](const QString &path, const BlockSample::Spans &spans) {
                    if (path.startsWith(heldAt + u'/') && !acted->exchange(true))
                        c.whileCompared(heldAt);
                    return SampleRead::of(path, spans);
                };
                *checked = held.run();
                return (*checked)->refusal;
            },
            [&]() -> std::optional<QString> {
                if (c.beforeErase)
                    c.beforeErase();
                return stillReady.lookAgain(**checked);
            });
        EXPECT_TRUE(acted->load()) << c.what;
        ASSERT_EQ(outcome.kind, FormatOutcome::formatted) << c.what << ": " << outcome.text.toStdString();
        ASSERT_TRUE(outcome.mountPoint) << c.what;
        EXPECT_TRUE(QDir(*outcome.mountPoint).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << c.what;
    }
}

// A card whose file system is mounted somewhere else as well (a bind mount of one of its folders, the same image
// attached and mounted again from a second loop device) cannot be held still: whatever writes through the other mount
// would be erased unseen. The user reads that another program uses the card, or that another card with its file
// system is mounted; it stays mounted as it was, its files untouched.
TEST(CardFormatterSystem, ACardMountedElsewhereTooIsNotHeldNorErased)
{
    ORVEL_REQUIRE_REAL_CARDS();
    for (const bool secondDevice : {false, true}) {
        QString error;
        auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
        ASSERT_TRUE(image) << error.toStdString();
        const QString photo = image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j'));
        ASSERT_FALSE(photo.isEmpty());
        const CardVolume card{image->mountPoint(), label(), std::nullopt};
        TestTree destination;
        Ledger ledger(destination.path(QStringLiteral("ledger.json")));
        offloadEverything(card, destination.makeFolder(QStringLiteral("Footage")), ledger);
        const CardInventory inventory = StillReadyCheck::freshInventory(card.url, card.volumeIdentity(),
                                                                        FileRules::standard(), ledger.entriesByKey());
        const StillReadyCheck stillReady =
            StillReadyCheck::atConfirmation(card, FileRules::standard(), ledger.entriesByKey(), inventory, {});

        const UDisksClient &udisks = image->udisks();
        std::shared_ptr<void> elsewhere;
        if (secondDevice) {
            const std::shared_ptr<CardImage::SecondDevice> second = image->attachAgain(false, {}, &error);
            ASSERT_TRUE(second) << error.toStdString();
            elsewhere = second;
        } else {
            const QString view = destination.makeFolder(QStringLiteral("View"));
            elsewhere = bindMounted(image->path(QStringLiteral("DCIM")), view);
            ASSERT_TRUE(elsewhere) << std::strerror(errno);
        }
        const CardFormatter formatter(std::make_shared<ProcessRunner>(), systemEraser());
        // A second device with the card's file system is no program the user could close: the sentence names it.
        EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
                  FormatOutcome::refusedWith(
                      secondDevice ? QStringLiteral("Another card with the same file system as %1 is mounted, so %1 "
                                                    "wasn’t formatted. Eject that card and try again.")
                                         .arg(label())
                                   : inUse()))
            << secondDevice;
        EXPECT_TRUE(udisks.mountPoints(image->blockObjectPath()).contains(card.url)) << secondDevice;
        EXPECT_TRUE(QFileInfo(card.url).isWritable()) << secondDevice << ": not mounted as it was";
        EXPECT_EQ(QFileInfo(photo).size(), 40000) << secondDevice;
        elsewhere.reset();
    }
}

// A try to unmount the held card for the erase takes seconds on a loaded machine. The user's Stop that comes while one
// is under way (here: the program let go and the Stop came right after the look before the try, as the try began),
// and the try then succeeds: nothing is erased, and the card is mounted again, writable, where UDisks2 puts it.
TEST(CardFormatterSystem, AStopWhileAnUnmountIsUnderWayErasesNothing)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const auto runner = std::make_shared<ProcessRunner>();
    const CardFormatter formatter(runner, systemEraser(BusyPatience{.length = std::chrono::hours(1)}));
    const QString photoPath = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");
    QString error;
    auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QByteArray photo(40000, 'j');
    ASSERT_FALSE(image->write(photoPath, photo).isEmpty());
    const CardVolume card{image->mountPoint(), label(), std::nullopt};
    TestTree destination;
    QString heldAt;
    const CardFormatter::HeldCheck check = [&](const QString &at) {
        heldAt = at;
        return std::optional<QString>();
    };
    std::atomic<int> open{-1};
    std::atomic<int> busyAnswers{0};
    std::atomic<int> looks{0};
    std::stop_source stop;
    // The first look opens a file on the held card, as a viewer would; the look after its busy answer is the moment
    // the program lets go and the user stops, the try to unmount about to go ahead.
    const CardFormatter::StillReady look = [&]() -> std::optional<QString> {
        if (++looks == 1) {
            open = ::open(QFile::encodeName(heldAt + u'/' + photoPath).constData(), O_RDONLY | O_CLOEXEC);
            if (open.load() < 0)
                return QStringLiteral("the held card could not be opened");
        } else if (const int fd = open.exchange(-1); fd >= 0) {
            ::close(fd);
            stop.request_stop();
        }
        return std::nullopt;
    };
    QFuture<FormatOutcome> future = QtConcurrent::run([&] {
        return formatter.format(card, confirmedAs(card), destination.root(), QStringLiteral("/"), check, look,
                                stop.get_token(), [&] { ++busyAnswers; });
    });
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }));
    if (const int fd = open.exchange(-1); fd >= 0)
        ::close(fd);
    ASSERT_GE(busyAnswers.load(), 1) << "never found busy with the test's file";
    EXPECT_EQ(future.result(), FormatOutcome::refusedWith(QStringLiteral("%1 wasn’t formatted.").arg(label())))
        << future.result().text.toStdString();
    const QStringList mounted = image->udisks().mountPoints(image->blockObjectPath());
    ASSERT_EQ(mounted.size(), 1) << mounted.join(u", ").toStdString();
    QFile kept(mounted.first() + u'/' + photoPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite)) << "the card is not mounted writable";
    EXPECT_EQ(kept.readAll(), photo) << "the card was erased";
}

// A program that keeps a file open on the held card past the patience, at the unmount for the erase and at the
// giving back: the card stays read-only where it was held, and the sentence says so beside why it was not erased. Once
// the program lets go, the card is made writable again where UDisks2 puts it, its files as they were.
TEST(CardFormatterSystem, ACardStillBusyWhenGivenBackIsLeftReadOnlySaysSoAndIsMadeWritableLater)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const auto runner = std::make_shared<ProcessRunner>();
    // A patience of no length: the first busy answer is the last, at the unmount for the erase and at the giving back.
    const auto eraser = systemEraser(BusyPatience{.length = {}});
    const CardFormatter formatter(runner, eraser);
    const QString photoPath = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");
    QString error;
    auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QString partition = image->device().section(u'/', -1);
    const QByteArray photo(40000, 'j');
    ASSERT_FALSE(image->write(photoPath, photo).isEmpty());
    const CardVolume card{image->mountPoint(), label(), std::nullopt};
    TestTree destination;
    QString heldAt;
    int open = -1;
    const FormatOutcome outcome = formatInBackground(
        formatter, card, destination.root(),
        [&](const QString &at) {
            heldAt = at;
            open = ::open(QFile::encodeName(at + u'/' + photoPath).constData(), O_RDONLY | O_CLOEXEC);
            return open >= 0 ? std::nullopt : std::optional<QString>(QStringLiteral("not opened"));
        },
        [] { return std::optional<QString>(); });
    EXPECT_EQ(outcome.text, QStringLiteral("Another program is using %1, so it wasn’t formatted and is still "
                                           "read-only. Close it, then make %1 writable again.")
                                .arg(label()));
    EXPECT_EQ(outcome.left.kind, CardLeft::readOnly);
    EXPECT_EQ(outcome.left.mountPoint, heldAt);
    EXPECT_TRUE(outcome.left.busy);
    EXPECT_EQ(image->udisks().mountPoints(image->blockObjectPath()), QStringList{heldAt});
    struct statvfs held;
    ASSERT_EQ(::statvfs(QFile::encodeName(heldAt).constData(), &held), 0);
    EXPECT_TRUE(held.f_flag & ST_RDONLY) << "the card was given back while a program used it";

    // Still busy: asked as the patience allows, it stays read-only.
    EXPECT_EQ(eraser->makeWritable(partition, outcome.left.mountPoint, {}, {}).kind, CardLeft::readOnly);
    ::close(open);
    // Patient now: a program glancing at the card meanwhile (a second Orvel) is only waited for.
    const auto patient = systemEraser(BusyPatience{.length = std::chrono::minutes(1)});
    const CardLeft writable = patient->makeWritable(partition, outcome.left.mountPoint, {}, {});
    ASSERT_EQ(writable.kind, CardLeft::asTheUserHadIt) << writable.why.toStdString();
    EXPECT_EQ(image->udisks().mountPoints(image->blockObjectPath()), QStringList{writable.mountPoint});
    QFile kept(writable.mountPoint + u'/' + photoPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite)) << "the card is not mounted writable";
    EXPECT_EQ(kept.readAll(), photo);
}

// A destination that hangs right after the comparison (its FUSE helper stops answering) holds the look again at the
// copies, with the card read-only. After the limit with nothing looked at, the erase ends with the drive's sentence
// and the card is given back, writable, its files as they were.
TEST(CardFormatterSystem, ADestinationThatHangsAfterTheComparisonEndsTheEraseAndTheCardIsGivenBack)
{
    ORVEL_REQUIRE_REAL_CARDS();
    DamagingFolder network(QStringLiteral(ORVEL_FLIP_FS), QStringLiteral("JPG"), DamagingFolder::Hanging{});
    if (network.path().isEmpty())
        GTEST_SKIP() << network.error().toStdString();
    QString error;
    auto image = CardImage::createPartitioned(64, QStringLiteral("ORVELFMT"), &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QByteArray photo(40000, 'j');
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), photo).isEmpty());
    const CardVolume card{image->mountPoint(), label(), std::nullopt};
    TestTree destination;
    Ledger ledger(destination.path(QStringLiteral("ledger.json")));
    // Copied as a run records it; the helper takes plain writes only.
    for (const Clip &clip :
         StillReadyCheck::freshInventory(card.url, card.volumeIdentity(), FileRules::standard(), {}).newClips) {
        const QString copy = network.path() + u'/' + QFileInfo(clip.relativePath).fileName();
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(photo), photo.size());
        file.close();
        ledger.add(withCopyTime(LedgerEntry{clip.ledgerKey(card.volumeIdentity()), card.name, clip.relativePath, copy,
                                            clip.size, {}, QDateTime::currentDateTimeUtc()},
                                CopyLook::at(copy)),
                   false);
    }
    const CardInventory inventory = StillReadyCheck::freshInventory(card.url, card.volumeIdentity(),
                                                                    FileRules::standard(), ledger.entriesByKey());
    ASSERT_EQ(inventory.offloaded.size(), 1);
    // With the product's own limit.
    const StillReadyCheck stillReady =
        StillReadyCheck::atConfirmation(card, FileRules::standard(), ledger.entriesByKey(), inventory, {});
    const CardFormatter formatter(std::make_shared<ProcessRunner>(), systemEraser());
    const auto checked = std::make_shared<std::optional<StillReadyCheck::Result>>();
    std::chrono::steady_clock::time_point hung;
    std::chrono::milliseconds looked{0};
    QFuture<FormatOutcome> future = QtConcurrent::run([&] {
        return formatter.format(
            card, confirmedAs(card), destination.root(), QStringLiteral("/"),
            [&](const QString &heldAt) {
                StillReadyCheck held = stillReady;
                held.volumePath = heldAt;
                *checked = held.run();
                if (!(*checked)->refusal) {
                    hung = std::chrono::steady_clock::now();
                    EXPECT_TRUE(network.hangNow());
                }
                return (*checked)->refusal;
            },
            [&] {
                const auto began = std::chrono::steady_clock::now();
                std::optional<QString> why = stillReady.lookAgain(**checked);
                looked = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
                return why;
            });
    });
    const bool ended = waitUntil([&] { return future.isFinished(); });
    if (!ended)
        network.kill();
    ASSERT_TRUE(ended) << "the erase ended while the destination hung";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - hung);
    std::cout << "The look again ended after " << looked.count() << " ms, the erase " << took.count()
              << " ms after the destination hung\n";
    EXPECT_EQ(future.result(), FormatOutcome::refusedWith(
                                   QStringLiteral("The destination drive stopped answering, so %1 wasn’t formatted.")
                                       .arg(label())))
        << future.result().text.toStdString();
    network.kill();
    const QStringList mounted = image->udisks().mountPoints(image->blockObjectPath());
    ASSERT_EQ(mounted.size(), 1) << mounted.join(u", ").toStdString();
    QFile kept(mounted.first() + QStringLiteral("/DCIM/100CANON/IMG_0001.JPG"));
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite)) << "the card is not mounted writable";
    EXPECT_EQ(kept.readAll(), photo);
}
