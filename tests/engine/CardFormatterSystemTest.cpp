#include "engine/CardFormatter.h"
#include "engine/Copier.h"
#include "platform/DiskFacts.h"
#include "engine/FormatGuard.h"
#include "engine/FormatReadiness.h"
#include "platform/ProcessRunner.h"
#include "engine/StillReadyCheck.h"
#include "engine/UDisksEraser.h"
#include "scanning/Ledger.h"
#include "support/CardImage.h"
#include "support/SentencePrinters.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString label = QStringLiteral("ORVELFMT");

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

FormatOutcome formatInBackground(const CardFormatter &formatter, const CardVolume &card, const QString &destination,
                                 const CardFormatter::StillReady &stillReady, const CardFormatter::StillReady &lookAgain,
                                 const std::optional<QString> &destinationVolume = QStringLiteral("/"))
{
    QFuture<FormatOutcome> future = QtConcurrent::run(
        [=] { return formatter.format(card, destination, destinationVolume, stillReady, lookAgain); });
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
        [=] {
            *checked = stillReady.run();
            return (*checked)->refusal;
        },
        [=] { return stillReady.lookAgain(**checked); }, destinationVolume);
}

} // namespace

TEST(CardFormatterSystem, ErasesAnOffloadedCardOnlyWhileNothingNewIsOnIt)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::createPartitioned(64, label, &error);
    ASSERT_TRUE(image) << error.toStdString();
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j')).isEmpty());
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/MVI_0002.MP4"), QByteArray(90000, 'v')).isEmpty());
    ASSERT_FALSE(image->write(QStringLiteral("PRIVATE/M4ROOT/C0003.XML"), QByteArray("<xml/>")).isEmpty());

    const CardVolume card{image->mountPoint(), label, std::nullopt};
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
    const CardFormatter formatter(runner,
                                  std::make_shared<UDisksEraser>(UDisksClient(QDBusConnection::systemBus(), false)));

    // A file the camera (or anyone) adds after the confirmation has no copy: nothing is erased.
    const QString late = image->write(QStringLiteral("DCIM/100CANON/IMG_0004.JPG"), QByteArray(5000, 'n'));
    EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
              FormatOutcome::refusedWith(QStringLiteral(
                  "Something on ORVELFMT changed and isn’t offloaded yet, so it wasn’t formatted.")));
    EXPECT_TRUE(QFileInfo::exists(late));
    EXPECT_TRUE(QFileInfo::exists(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))));

    ASSERT_TRUE(QFile::remove(late));

    // The destination folder deleted with every copy in it: its disk is still there to check, and the copies that
    // are gone are the reason. Nothing is erased.
    const QString footage = destination.path(QStringLiteral("Footage"));
    const QString away = destination.path(QStringLiteral("Away"));
    ASSERT_TRUE(QDir().rename(footage, away));
    EXPECT_EQ(formatInBackground(formatter, card, footage, stillReady, std::nullopt),
              FormatOutcome::refusedWith(
                  QStringLiteral("3 copies are no longer at the destination, so ORVELFMT wasn’t formatted.")));
    ASSERT_TRUE(QDir().rename(away, footage));
    EXPECT_TRUE(QFileInfo::exists(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))));

    // Without them the card is as confirmed: erased with its name and mounted again, empty.
    const FormatOutcome outcome = formatInBackground(formatter, card, destination.root(), stillReady);
    ASSERT_EQ(outcome.kind, FormatOutcome::formatted) << outcome.text.toStdString();
    EXPECT_EQ(outcome.name, label);
    ASSERT_TRUE(outcome.mountPoint);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(*outcome.mountPoint).isEmpty(everything));
    const auto facts = DiskFacts::read(*runner, *outcome.mountPoint);
    ASSERT_TRUE(facts);
    EXPECT_EQ(QStringLiteral("/dev/") + facts->deviceIdentifier, image->device());
    EXPECT_EQ(facts->volumeName, label);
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
    auto image = CardImage::createPartitioned(64, label, &error);
    ASSERT_TRUE(image) << error.toStdString();
    for (const auto &[name, fill] : {std::pair("DCIM/100CANON/IMG_0001.CR3", 'a'),
                                     std::pair("DCIM/100CANON/IMG_0002.CR3", 'b')}) {
        const QString path = image->write(QLatin1String(name), QByteArray(300'000, fill));
        ASSERT_FALSE(path.isEmpty());
        const timespec shot[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), shot, 0), 0);
    }
    const CardVolume card{image->mountPoint(), label, std::nullopt};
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
    const CardFormatter formatter(std::make_shared<ProcessRunner>(),
                                  std::make_shared<UDisksEraser>(UDisksClient(QDBusConnection::systemBus(), false)));
    EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
              FormatOutcome::refusedWith(QStringLiteral("The copy of “DCIM/100CANON/IMG_0001.CR3” at the destination "
                                                        "doesn’t match the file on ORVELFMT, so it wasn’t formatted.")));
    EXPECT_EQ(QFileInfo(image->path(QStringLiteral("DCIM/100CANON/IMG_0001.CR3"))).size(), 300'000);
}

// A program with a file open on the card (a viewer, a file manager's window on its folder) when the erase unmounts it.
// Kept open past the patience: the card is left as it is, and the user reads who holds it and what to do, not
// UDisks2's "target is busy". Closed while the erase still asks: the card is erased.
TEST(CardFormatterSystem, ACardAProgramStillUsesIsErasedOnceTheProgramLetsGoAndLeftAsItIsOtherwise)
{
    ORVEL_REQUIRE_REAL_CARDS();
    QString error;
    auto image = CardImage::createPartitioned(64, label, &error);
    ASSERT_TRUE(image) << error.toStdString();
    const QByteArray photo(40000, 'j');
    const QString held = image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), photo);
    ASSERT_FALSE(held.isEmpty());
    ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/MVI_0002.MP4"), QByteArray(90000, 'v')).isEmpty());
    const CardVolume card{image->mountPoint(), label, std::nullopt};
    TestTree destination;
    const auto runner = std::make_shared<ProcessRunner>();
    const auto ready = []() -> std::optional<QString> { return std::nullopt; };
    const auto eraser = [](BusyPatience patience) {
        return std::make_shared<UDisksEraser>(UDisksClient(QDBusConnection::systemBus(), false), std::move(patience));
    };
    const auto openOnCard = [&held] { return ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC); };

    // A patience of no length: the first busy answer is the last.
    int reading = openOnCard();
    ASSERT_GE(reading, 0);
    const CardFormatter impatient(runner, eraser(BusyPatience{.length = {}}));
    const FormatOutcome refused = formatInBackground(impatient, card, destination.root(), ready, ready);
    EXPECT_EQ(refused,
              FormatOutcome::refusedWith(
                  QStringLiteral("Another program is using ORVELFMT, so it wasn’t formatted. Close it and try again.")))
        << refused.text.toStdString();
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
    const CardFormatter patient(runner, eraser(BusyPatience{.length = std::chrono::minutes(1), .toldBusy = [&] {
                                                                ++busyAnswers;
                                                                if (const int fd = open.exchange(-1); fd >= 0)
                                                                    ::close(fd);
                                                            }}));
    const FormatOutcome outcome = formatInBackground(patient, card, destination.root(), ready, ready);
    if (const int fd = open.exchange(-1); fd >= 0)
        ::close(fd);
    EXPECT_GE(busyAnswers.load(), 1) << "the first unmount did not meet the open file";
    ASSERT_EQ(outcome.kind, FormatOutcome::formatted) << outcome.text.toStdString();
    ASSERT_TRUE(outcome.mountPoint);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(*outcome.mountPoint).isEmpty(everything));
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
    EXPECT_EQ(card->volumeName, QStringLiteral("ORVELFACTS"));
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
        auto image = CardImage::createPartitioned(64, label, &error);
        ASSERT_TRUE(image) << error.toStdString();
        ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(40000, 'j')).isEmpty());
        ASSERT_FALSE(image->write(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"), QByteArray(90000, 'k')).isEmpty());
        const CardVolume card{image->mountPoint(), label, std::nullopt};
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
            ASSERT_EQ(::mount(QFile::encodeName(hidden).constData(), QFile::encodeName(footage).constData(), nullptr,
                              MS_BIND, nullptr),
                      0)
                << std::strerror(errno);
            bound = std::shared_ptr<void>(nullptr, [target = QFile::encodeName(footage)](void *) {
                ::umount2(target.constData(), MNT_DETACH);
            });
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
        const CardFormatter formatter(
            std::make_shared<ProcessRunner>(),
            std::make_shared<UDisksEraser>(UDisksClient(QDBusConnection::systemBus(), false)));
        EXPECT_EQ(formatInBackground(formatter, card, destination.root(), stillReady),
                  FormatOutcome::refusedWith(QStringLiteral("The copy of “DCIM/100CANON/IMG_0001.JPG” is on ORVELFMT "
                                                            "itself, so it wasn’t formatted.")))
            << bindMount;
        wanting->sort();
        EXPECT_EQ(*wanting, QStringList({QStringLiteral("DCIM/100CANON/IMG_0001.JPG"),
                                         QStringLiteral("DCIM/100CANON/IMG_0002.JPG")}))
            << bindMount;
        EXPECT_EQ(QFileInfo(image->path(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"))).size(), 90000) << bindMount;
        bound.reset();
        // The link, not what it leads to, goes with the destination.
        QFile::remove(footage);
    }
}
