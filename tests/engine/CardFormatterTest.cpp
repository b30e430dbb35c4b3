#include "engine/CardFormatter.h"

#include "FakeDisks.h"
#include "FakeUDisks.h"
#include "engine/UDisksEraser.h"
#include "volumes/PrivateSessionBus.h"
#include "support/SentencePrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

MountEntry mountOf(const QString &mountPoint, const QString &options)
{
    MountEntry entry;
    entry.source = u"/dev/sdb1"_s;
    entry.mountPoint = mountPoint;
    entry.mountOptions = options;
    entry.fsType = u"fuseblk"_s;
    return entry;
}

// A machine with a card, a startup disk and a destination drive, and a formatter that erases through a fake.
struct Scene
{
    std::shared_ptr<FakeDiskRunner> runner = std::make_shared<FakeDiskRunner>();
    std::shared_ptr<FakeEraser> eraser = std::make_shared<FakeEraser>();
    CardVolume card{QStringLiteral("/media/u/CARD"), QStringLiteral("CARD"), std::nullopt};
    std::optional<QString> destinationPath = QStringLiteral("/media/u/Backup/Shoots");
    std::optional<QString> destinationVolume = QStringLiteral("/media/u/Backup");
    int readyChecks = 0;
    QString checkedAt; // where the re-check read the card: where the eraser held it
    std::optional<QString> notReady; // none: the card is still as confirmed
    // What the formatter had asked when it looked again: the re-check, and the eraser.
    QList<std::pair<int, int>> lookedAgain;
    std::optional<QString> changedSince; // none: nothing the re-check compared changed since
    // Where the card is mounted once the erase is over; none: as the eraser left it.
    std::optional<QList<MountEntry>> mountTable;

    Scene() { standardMachine(runner.get()); }

    FakeDevice &cardPartition() { return runner->disks[1].children[0]; }

    FormatOutcome format()
    {
        const CardFormatter formatter(runner, eraser, [this] {
            if (mountTable)
                return *mountTable;
            const CardLeft &left = eraser->answer.left;
            return left.kind == CardLeft::readOnly ? QList<MountEntry>{mountOf(left.mountPoint, u"ro,nosuid"_s)}
                                                   : QList<MountEntry>{};
        });
        return formatter.format(
            card, CardIdentity{QStringLiteral("8:17"), std::nullopt}, destinationPath, destinationVolume,
            [this](const QString &heldAt) {
                ++readyChecks;
                checkedAt = heldAt;
                return notReady;
            },
            [this] {
                lookedAgain.append({readyChecks, eraser->erasures});
                return changedSince;
            });
    }
};

} // namespace

TEST(CardFormatter, ErasesTheCardWithItsFileSystemAndNameAndFindsItAgain)
{
    Scene s;
    s.eraser->whileErasing = [&s] { s.cardPartition().mountPoint = QStringLiteral("/media/u/CARD1"); };
    EXPECT_EQ(s.format(), FormatOutcome::formattedAs(QStringLiteral("CARD"), QStringLiteral("/media/u/CARD1")));
    EXPECT_EQ(s.readyChecks, 1);
    EXPECT_EQ(s.checkedAt, QStringLiteral("/media/u/CARD"));
    EXPECT_EQ(s.eraser->calls, 1);
    EXPECT_EQ(s.eraser->steps, (QStringList{u"held"_s, u"checked"_s, u"looked"_s, u"erased"_s}))
        << "the card held still before the re-check, the copies looked at last";
    EXPECT_EQ(s.eraser->device, QStringLiteral("sdb1"));
    EXPECT_EQ(s.eraser->fileSystem, QStringLiteral("exfat"));
    EXPECT_EQ(s.eraser->name, QStringLiteral("CARD"));
    EXPECT_EQ(s.eraser->expectedMountPoint, QStringLiteral("/media/u/CARD"));
}

TEST(CardFormatter, NamesFollowTheFileSystem)
{
    Scene s;
    s.cardPartition().fstype = QStringLiteral("vfat");
    s.cardPartition().fsver = QStringLiteral("FAT32");
    s.cardPartition().label = QStringLiteral("eos r5.card");
    EXPECT_EQ(s.format().name, QStringLiteral("EOS R5CARD"));
    EXPECT_EQ(s.eraser->fileSystem, QStringLiteral("vfat"));

    s.cardPartition().label.clear(); // a FAT card without a label
    EXPECT_EQ(s.format().name, QStringLiteral("UNTITLED"));

    s.cardPartition().fstype = QStringLiteral("exfat");
    EXPECT_EQ(s.format().name, QStringLiteral("Untitled"));
}

TEST(CardFormatter, RefusesBeforeTouchingTheCard)
{
    struct Case
    {
        const char *what;
        std::function<void(Scene &)> change;
        QString refusal;
    };
    const Case cases[] = {
        {"card unreadable", [](Scene &t) { t.runner->findmntFails = true; },
         QStringLiteral("Orvel couldn’t read information about CARD.")},
        {"startup disk unreadable", [](Scene &t) { t.runner->disks.removeFirst(); },
         QStringLiteral("Orvel couldn’t check your startup disk, so it won’t format anything.")},
        {"card moved", [](Scene &t) { t.card.url = QStringLiteral("/media/u/CARD 1"); },
         QStringLiteral("The card’s location changed. Reinsert it and try again.")},
        {"destination on the card",
         [](Scene &t) { t.destinationPath = QStringLiteral("/media/u/CARD/Backup"); },
         QStringLiteral("Your destination folder is on this card.")},
        {"destination on the card's drive",
         [](Scene &t) {
             FakeDevice second = t.cardPartition();
             second.kname = QStringLiteral("sdb2");
             second.mountPoint = QStringLiteral("/media/u/SECOND");
             t.runner->disks[1].children.append(second);
             t.destinationVolume = QStringLiteral("/media/u/SECOND");
         },
         QStringLiteral("Your destination folder is on the same drive as this card.")},
        {"a card that shares the startup disk",
         [](Scene &t) {
             t.runner->disks[1].children.append(t.runner->disks[0]);
             t.runner->disks[1].children.last().kname = QStringLiteral("sdb2");
             t.runner->disks[1].children.last().type = QStringLiteral("part");
             t.runner->disks.removeFirst();
         },
         QStringLiteral("That’s your startup disk.")},
        {"FAT12",
         [](Scene &t) {
             t.cardPartition().fstype = QStringLiteral("vfat");
             t.cardPartition().fsver = QStringLiteral("FAT12");
         },
         QStringLiteral("CARD uses FAT12. Orvel formats exFAT and FAT32 cards only — format it in your camera instead.")},
        {"NTFS", [](Scene &t) { t.cardPartition().fstype = QStringLiteral("ntfs"); },
         QStringLiteral("CARD uses NTFS. Orvel formats exFAT and FAT32 cards only — format it in your camera instead.")},
        {"an unnamed file system", [](Scene &t) { t.cardPartition().fstype = QStringLiteral("f2fs"); },
         QStringLiteral("CARD uses f2fs. Orvel formats exFAT and FAT32 cards only — format it in your camera instead.")},
        {"no file system", [](Scene &t) { t.cardPartition().fstype.clear(); },
         QStringLiteral(
             "CARD uses this format. Orvel formats exFAT and FAT32 cards only — format it in your camera instead.")},
    };
    for (const Case &c : cases) {
        Scene t;
        c.change(t);
        EXPECT_EQ(t.format(), FormatOutcome::refusedWith(c.refusal)) << c.what;
        EXPECT_EQ(t.readyChecks, 0) << c.what;
        EXPECT_EQ(t.eraser->calls, 0) << c.what;
    }
}

TEST(CardFormatter, AChangedCardIsNotErased)
{
    // The last re-check's own sentence is the refusal: it knows what changed.
    Scene s;
    s.notReady = QStringLiteral("3 copies are no longer at the destination, so CARD wasn’t formatted.");
    EXPECT_EQ(s.format(), FormatOutcome::refusedWith(*s.notReady));
    EXPECT_EQ(s.readyChecks, 1);
    EXPECT_EQ(s.eraser->erasures, 0);
    EXPECT_EQ(s.eraser->steps, (QStringList{u"held"_s, u"checked"_s}));
}

// The re-check takes a while; whatever changed while it ran is looked for once more, after it and right before the
// erase, and that look's sentence is the refusal. A card the re-check already refused is not looked at again.
TEST(CardFormatter, WhatChangedDuringTheReCheckIsLookedForRightBeforeTheErase)
{
    Scene s;
    s.changedSince = QStringLiteral("The copy of “DCIM/C0001.MP4” changed after Orvel compared it, so CARD wasn’t "
                                    "formatted.");
    EXPECT_EQ(s.format(), FormatOutcome::refusedWith(*s.changedSince));
    EXPECT_EQ(s.lookedAgain, (QList<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(s.eraser->erasures, 0);

    s.changedSince.reset();
    EXPECT_EQ(s.format().kind, FormatOutcome::formatted);
    EXPECT_EQ(s.lookedAgain, (QList<std::pair<int, int>>{{1, 0}, {2, 0}})) << "after the re-check, before the erase";
    EXPECT_EQ(s.eraser->erasures, 1);

    s.notReady = QStringLiteral("3 copies are no longer at the destination, so CARD wasn’t formatted.");
    EXPECT_EQ(s.format(), FormatOutcome::refusedWith(*s.notReady));
    EXPECT_EQ(s.lookedAgain.size(), 2);
}

TEST(CardFormatter, ADestinationWhoseDiskCannotBeCheckedRefusesTheErase)
{
    const QString unchecked =
        QStringLiteral("Orvel couldn’t check the disk that holds your destination folder, so it won’t format anything.");
    Scene volumeOnly;
    volumeOnly.destinationVolume = QStringLiteral("not-a-device");
    volumeOnly.destinationPath = std::nullopt;
    EXPECT_EQ(volumeOnly.format(), FormatOutcome::refusedWith(unchecked));
    EXPECT_EQ(volumeOnly.eraser->calls, 0);

    Scene neither;
    neither.destinationVolume = QStringLiteral("not-a-device");
    neither.destinationPath = QStringLiteral("not-a-path");
    EXPECT_EQ(neither.format(), FormatOutcome::refusedWith(unchecked));
    EXPECT_EQ(neither.readyChecks, 0);
    EXPECT_EQ(neither.eraser->calls, 0);
}

// A destination on a file system with no block device behind it (a tmpfs, a network share) is on no card: its disk
// is not what stands in the way, and the last re-check has its say.
TEST(CardFormatter, ADestinationOnNoBlockDeviceIsNoReasonToRefuse)
{
    // A folder that is there, so that the destination is looked up where it is.
    const QTemporaryDir shoots;
    Scene s;
    s.runner->tmpfsMounts = {shoots.path()};
    s.destinationVolume = shoots.path();
    s.destinationPath = shoots.path();
    EXPECT_EQ(s.format().kind, FormatOutcome::formatted);
    s.notReady = QStringLiteral("5 copies are no longer at the destination, so CARD wasn’t formatted.");
    EXPECT_EQ(s.format(), FormatOutcome::refusedWith(*s.notReady));
    EXPECT_EQ(s.eraser->erasures, 1);
}

TEST(CardFormatter, WithoutItsVolumeTheDestinationIsCheckedThroughItsFolder)
{
    // The folder's volume could not be told, but the folder is on another partition of the card's drive.
    Scene s;
    FakeDevice second = s.cardPartition();
    second.kname = QStringLiteral("sdb2");
    second.mountPoint = QStringLiteral("/media/u/SECOND");
    s.runner->disks[1].children.append(second);
    s.destinationVolume = std::nullopt;
    s.destinationPath = QStringLiteral("/media/u/SECOND/Shoots");
    EXPECT_EQ(s.format(), FormatOutcome::refusedWith(
                              QStringLiteral("Your destination folder is on the same drive as this card.")));
    EXPECT_EQ(s.eraser->calls, 0);

    Scene elsewhere;
    elsewhere.destinationVolume = QStringLiteral("not-a-device");
    EXPECT_EQ(elsewhere.format().kind, FormatOutcome::formatted) << "read from /media/u/Backup/Shoots";

    Scene none;
    none.destinationVolume = std::nullopt;
    none.destinationPath = std::nullopt;
    EXPECT_EQ(none.format().kind, FormatOutcome::formatted) << "no destination set: nothing to check";
}

TEST(CardFormatter, EraseEndsBecomeOutcomes)
{
    Scene s;
    const QString busyText = QStringLiteral("Error unmounting /dev/sdb1: target is busy");
    const QString copyChanged =
        QStringLiteral("The copy of “DCIM/C0001.MP4” changed after Orvel compared it, so CARD wasn’t formatted.");
    const CardLeft heldBusy{CardLeft::readOnly, QStringLiteral("/media/u/CARD"), true, busyText};
    const CardLeft heldRefused{CardLeft::readOnly, QStringLiteral("/media/u/CARD"), false, u"Not authorized"_s};
    const CardLeft unmounted{CardLeft::unmounted, {}, false, u"Not authorized"_s};
    const auto withLeft = [](FormatOutcome outcome, const CardLeft &left) {
        outcome.left = left;
        return outcome;
    };
    FormatOutcome anotherCard =
        FormatOutcome::refusedWith(u"CARD is no longer where it was when you confirmed, so it wasn’t formatted."_s);
    anotherCard.anotherCard = true;
    struct Case
    {
        EraseResult answer;
        FormatOutcome outcome;
    };
    const Case cases[] = {
        {{EraseResult::moved, {}, {}},
         FormatOutcome::refusedWith(QStringLiteral("The card’s location changed. Reinsert it and try again."))},
        // The confirmed card is not where the erase found another: it was pulled, or it is elsewhere now. Nothing
        // read of the other card counts.
        {{EraseResult::anotherCard, {}, {}}, anotherCard},
        // Nothing was erased: a refusal that says who holds the card and what to do, not UDisks2's words.
        {{EraseResult::busy, QStringLiteral("Error unmounting /dev/sdb1: target is busy"), {}},
         FormatOutcome::refusedWith(
             QStringLiteral("Another program is using CARD, so it wasn’t formatted. Close it and try again."))},
        {{EraseResult::refused, QStringLiteral("“DCIM/C0003.MP4” isn’t offloaded yet, so CARD wasn’t formatted."), {}},
         FormatOutcome::refusedWith(QStringLiteral("“DCIM/C0003.MP4” isn’t offloaded yet, so CARD wasn’t formatted."))},
        {{EraseResult::notHeld, QStringLiteral("Mount option ro is not allowed"), {}},
         FormatOutcome::refusedWith(
             QStringLiteral("Orvel couldn’t mount CARD read-only to check it, so it wasn’t formatted."))},
        {{EraseResult::stopped, {}, {}}, FormatOutcome::refusedWith(QStringLiteral("CARD wasn’t formatted."))},
        {{EraseResult::notRun, QStringLiteral("The name org.freedesktop.UDisks2 was not provided"), {}},
         FormatOutcome::failedWith(
             QStringLiteral("Couldn’t run UDisks: The name org.freedesktop.UDisks2 was not provided"))},
        {{EraseResult::failed, QStringLiteral("\n Error formatting: busy\u2028\r\n"), {}},
         FormatOutcome::failedWith(QStringLiteral("Error formatting: busy"))},
        {{EraseResult::failed, QStringLiteral(" \t\n\u00A0\u0085 "), {}},
         FormatOutcome::failedWith(QStringLiteral("UDisks couldn’t format CARD."))},
        // Another device with the card's file system mounted (a clone of the card in a second reader) is no program.
        {{EraseResult::twin, {}, {}},
         FormatOutcome::refusedWith(QStringLiteral("Another card with the same file system as CARD is mounted, so "
                                                   "CARD wasn’t formatted. Eject that card and try again."))},
        // A card not given back as the user had it says how it was left, beside why it was not erased; the outcome
        // carries how, for the row to offer to make it writable.
        {{EraseResult::busy, busyText, {}, heldBusy},
         withLeft(FormatOutcome::refusedWith(QStringLiteral("Another program is using CARD, so it wasn’t formatted "
                                                            "and is still read-only. Close it, then make CARD "
                                                            "writable again.")),
                  heldBusy)},
        {{EraseResult::refused, copyChanged, {}, heldBusy},
         withLeft(FormatOutcome::refusedWith(copyChanged + QStringLiteral(" Another program is using CARD, so it’s "
                                                                          "still read-only. Close it, then make CARD "
                                                                          "writable again.")),
                  heldBusy)},
        {{EraseResult::stopped, {}, {}, heldRefused},
         withLeft(FormatOutcome::refusedWith(QStringLiteral("CARD wasn’t formatted. Orvel couldn’t unmount CARD to "
                                                            "make it writable again, so it’s still read-only.")),
                  heldRefused)},
        {{EraseResult::refused, copyChanged, {}, unmounted},
         withLeft(FormatOutcome::refusedWith(copyChanged
                                             + QStringLiteral(" Orvel couldn’t mount CARD again, so it’s unmounted.")),
                  unmounted)},
    };
    for (const Case &c : cases) {
        s.eraser->answer = c.answer;
        EXPECT_EQ(s.format(), c.outcome);
    }
}

// Where a card not erased was left is read from the mount table once the erase is over, not from what Orvel tried:
// another program (an automounter) may have mounted it writable, or read-only, or unmounted it since.
TEST(CardFormatter, TheCardIsSaidToBeWhereTheMountTableShowsIt)
{
    const QString copyChanged =
        QStringLiteral("The copy of “DCIM/C0001.MP4” changed after Orvel compared it, so CARD wasn’t formatted.");
    const CardLeft notMounted{CardLeft::unmounted, {}, false, u"Not authorized"_s};
    const CardLeft heldBusy{CardLeft::readOnly, u"/media/u/CARD"_s, true, u"target is busy"_s};
    struct Case
    {
        const char *name;
        CardLeft tried;
        QList<MountEntry> table;
        QString left; // what the outcome says of where the card is, after why it wasn't formatted
        CardLeft::Kind kind;
    };
    const Case cases[] = {
        {"an automounter mounted it writable after Orvel's mount failed", notMounted,
         {mountOf(u"/media/u/CARD1"_s, u"rw,nosuid"_s)}, {}, CardLeft::asTheUserHadIt},
        {"another program mounted it read-only", notMounted, {mountOf(u"/mnt/view"_s, u"ro"_s)},
         u" Another program mounted CARD read-only, so it’s read-only. Close it, then make CARD writable again."_s,
         CardLeft::readOnly},
        {"mounted nowhere, as Orvel left it", notMounted, {},
         u" Orvel couldn’t mount CARD again, so it’s unmounted."_s, CardLeft::unmounted},
        {"the program that held it unmounted it", heldBusy, {},
         u" Orvel couldn’t mount CARD again, so it’s unmounted."_s, CardLeft::unmounted},
        {"held read-only where Orvel held it", heldBusy, {mountOf(u"/media/u/CARD"_s, u"ro"_s)},
         u" Another program is using CARD, so it’s still read-only. Close it, then make CARD writable again."_s,
         CardLeft::readOnly},
    };
    for (const Case &c : cases) {
        Scene s;
        s.eraser->answer = {EraseResult::refused, copyChanged, {}, c.tried};
        s.mountTable = c.table;
        const FormatOutcome outcome = s.format();
        EXPECT_EQ(outcome.text, copyChanged + c.left) << c.name;
        EXPECT_EQ(outcome.left.kind, c.kind) << c.name;
    }
}

TEST(CardFormatter, ACardThatDoesNotComeBackIsStillFormatted)
{
    Scene s;
    s.eraser->whileErasing = [&s] { s.runner->lsblkFails = true; };
    EXPECT_EQ(s.format(), FormatOutcome::formattedAs(QStringLiteral("CARD"), QStringLiteral("/media/u/CARD")));

    s.eraser->answer.mountPoint.reset();
    s.runner->lsblkFails = false;
    s.eraser->whileErasing = [&s] { s.cardPartition().mountPoint.clear(); };
    EXPECT_EQ(s.format(), FormatOutcome::formattedAs(QStringLiteral("CARD"), std::nullopt));
}

// The card the user confirmed is the one UDisks2 is asked to erase; another card of its label that took its mount point
// since (the confirmed card pulled) is neither held nor checked, and the user reads where the confirmed card is not.
TEST(CardFormatter, OnlyTheConfirmedCardIsErased)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakeUDisks disks;
    ASSERT_TRUE(disks.serveOn(bus.address()));
    const auto runner = std::make_shared<FakeDiskRunner>();
    standardMachine(runner.get());
    const CardFormatter formatter(
        runner, std::make_shared<UDisksEraser>(UDisksClient(bus.address(), false), BusyPatience{}));
    const QString uuid = QString::fromLatin1(FakeUDisks::cardUuid);
    const CardVolume card{QStringLiteral("/media/u/CARD"), QStringLiteral("CARD"), uuid};
    const CardIdentity confirmed{QString::fromLatin1(FakeUDisks::cardDevice), uuid};
    for (const bool swapped : {false, true}) {
        disks.reset();
        if (swapped)
            disks.setUuid(QStringLiteral("7E57-0002"));
        int checks = 0;
        const FormatOutcome outcome = formatter.format(
            card, confirmed, QStringLiteral("/media/u/Backup/Shoots"), QStringLiteral("/media/u/Backup"),
            [&checks](const QString &) {
                ++checks;
                return std::optional<QString>();
            },
            [] { return std::optional<QString>(); });
        FormatOutcome anotherCard =
            FormatOutcome::refusedWith(u"CARD is no longer where it was when you confirmed, so it wasn’t formatted."_s);
        anotherCard.anotherCard = true;
        EXPECT_EQ(outcome, swapped ? anotherCard : FormatOutcome::formattedAs(u"CARD"_s, u"/media/u/CARD"_s))
            << swapped;
        EXPECT_EQ(checks, swapped ? 0 : 1) << swapped;
        EXPECT_EQ(disks.calls().isEmpty(), swapped) << disks.calls().join(u", ").toStdString();
    }
}
