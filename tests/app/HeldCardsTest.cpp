#include "ControllerFixture.h"
#include "app/cards/HeldCards.h"
#include "engine/FakeDisks.h"
#include "engine/FakeUDisks.h"
#include "engine/UDisksEraser.h"
#include "support/HangLimit.h"
#include "volumes/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

using namespace Qt::Literals::StringLiterals;

namespace {

MountEntry mountOf(const QString &source, const QString &mountPoint, const QString &options)
{
    MountEntry entry;
    entry.source = source;
    entry.mountPoint = mountPoint;
    entry.mountOptions = options;
    entry.fsType = u"fuseblk"_s;
    return entry;
}

} // namespace

// The record of the held card is known by its device, whatever mount point it has now, and what became of the card
// is read from the mount table: mounted writable is given back, mounted read-only is still held, a device there but
// mounted nowhere is unmounted, a device gone is gone. The record is written whole and read back the same; one that
// can't be read is removed, as nothing else would ever remove it.
TEST(HeldCardRecord, ItFollowsTheCardsDeviceAndSurvivesOnlyWhole)
{
    const CardVolume card{u"/media/user/CARD"_s, u"CARD"_s, u"1234-ABCD"_s};
    const QList<MountEntry> table{mountOf(u"/dev/sda1"_s, u"/"_s, u"rw"_s),
                                  mountOf(u"/dev/null"_s, u"/media/user/CARD"_s, u"rw,nosuid"_s)};
    const std::optional<HeldCardRecord> record = HeldCardRecord::of(card, table);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (HeldCardRecord{u"/dev/null"_s, u"1234-ABCD"_s, u"CARD"_s, u"/media/user/CARD"_s}));
    EXPECT_FALSE(HeldCardRecord::of({u"/media/user/OTHER"_s, u"OTHER"_s, std::nullopt}, table));
    // For an erase, only the device the user confirmed is recorded: another card at the card's place is not held.
    MountEntry atItsPlace = mountOf(u"/dev/orvel-no-such-device"_s, card.url, u"rw"_s);
    atItsPlace.major = 8;
    atItsPlace.minor = 17;
    EXPECT_EQ(HeldCardRecord::of(card, u"8:17"_s, {table.first(), atItsPlace}),
              (HeldCardRecord{atItsPlace.source, u"1234-ABCD"_s, u"CARD"_s, card.url}));
    EXPECT_FALSE(HeldCardRecord::of(card, u"8:33"_s, {table.first(), atItsPlace}));

    struct Case
    {
        const char *name;
        QList<MountEntry> table;
        HeldCardRecord::Left left;
    };
    const Case cases[] = {
        {"as the user had it", table, HeldCardRecord::Left::givenBack},
        {"held read-only elsewhere", {mountOf(u"/dev/null"_s, u"/run/media/held"_s, u"ro,nosuid"_s)},
         HeldCardRecord::Left::readOnly},
        {"mounted nowhere", {table.first()}, HeldCardRecord::Left::unmounted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(record->look(c.table), c.left) << c.name;
    HeldCardRecord pulled = *record;
    pulled.device = u"/dev/orvel-no-such-device"_s;
    EXPECT_EQ(pulled.look({}), HeldCardRecord::Left::gone);

    QTemporaryDir folder;
    const QString path = folder.path() + u"/state/held-card.json"_s;
    EXPECT_FALSE(HeldCardRecord::read(path)) << "none written";
    ASSERT_TRUE(record->write(path));
    EXPECT_EQ(HeldCardRecord::read(path), record);
    HeldCardRecord asked = *record;
    asked.formatAsked = true;
    ASSERT_TRUE(asked.write(path));
    EXPECT_EQ(HeldCardRecord::read(path), asked) << "the format asked is kept";
    // A record from before the format asked was kept: none was.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(R"({"device": "/dev/null", "uuid": "1234-ABCD", "name": "CARD", "mountPoint": "/media/user/CARD"})");
    old.close();
    EXPECT_EQ(HeldCardRecord::read(path), record);
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write("{\"device\": \"/de");
    cut.close();
    EXPECT_FALSE(HeldCardRecord::read(path));
    EXPECT_FALSE(QFile::exists(path)) << "an unreadable record stays for ever";
}

// A start that finds the record an earlier run left gives that card back. A card still read-only (another program
// holds it) says so on its row, and why, and the user may make it writable; the record stays until it is given back. A
// card left unmounted has no row: the status line says it. A card given back leaves no record and no word; a card gone
// leaves no record, and the status line says what became of it. A row's sentence goes with its card.
TEST(HeldCards, AStartGivesTheRecordedCardBackOrSaysWhereItsCardIsShownWhyNot)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(u"DCIM/IMG_0001.JPG"_s, QByteArray(100, 'a'));
    struct Case
    {
        const char *name;
        CardGiveBack::Result result;
        bool recordStays;
        QString row;
        QString status;
    };
    const Case cases[] = {
        {"given back", {HeldCardRecord::Left::givenBack, {}, card.root()}, false, {}, {}},
        {"gone",
         {HeldCardRecord::Left::gone, {}, {}},
         false,
         {},
         u"Orvel stopped while it held “CARD”, and the card isn’t connected now. Plug it in again to use it."_s},
        {"held by another program",
         {HeldCardRecord::Left::readOnly, u"another program is using it"_s, {}},
         true,
         u"“CARD” was left read-only because another program is using it. Close that program, then choose Make "
         "Writable."_s,
         {}},
        {"left unmounted",
         {HeldCardRecord::Left::unmounted, u"Not authorized"_s, {}},
         true,
         {},
         u"“CARD” was left unmounted (Not authorized). Unplug it and plug it in again to use it."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerParts parts;
        CardController cards(parts.cardParts());
        const QString recordPath = parts.path(u"held-card.json"_s);
        ASSERT_TRUE((HeldCardRecord{u"/dev/null"_s, u"1234-ABCD"_s, u"CARD"_s, card.root()}.write(recordPath)));
        auto asked = std::make_shared<std::atomic_int>(0);
        HeldCards held({parts.work, cards, parts.watcher, parts.status, recordPath,
                        [asked, result = c.result](const HeldCardRecord &record, std::stop_token) {
                            ++*asked;
                            EXPECT_EQ(record.device, u"/dev/null"_s);
                            return result;
                        }});
        QSignalSpy answered(&held, &HeldCards::givenBack);
        parts.mounts->add(card.root(), u"CARD"_s, u"1234-ABCD"_s);
        parts.watcher.start();
        held.start();
        ASSERT_TRUE(answered.wait(HangLimit::msecs));
        EXPECT_EQ(*asked, 1);
        EXPECT_EQ(QFile::exists(recordPath), c.recordStays);
        const CardVolume volume = *cards.selectedCard();
        EXPECT_EQ(held.sentence(volume).value_or(QString()), c.row);
        EXPECT_EQ(held.isLeftReadOnly(volume), !c.row.isEmpty());
        EXPECT_EQ(parts.status.text(), c.status);
        EXPECT_TRUE(parts.fakeWindows.told.isEmpty()) << "nothing the user asked for: no box over the window";

        QSignalSpy sentences(&held, &HeldCards::sentencesChanged);
        parts.mounts->unmount(card.root());
        EXPECT_FALSE(held.sentence(volume));
        EXPECT_EQ(sentences.count(), c.row.isEmpty() ? 0 : 1);
    }
}

// An erase that left its card read-only says so on that card's row, and one that left it unmounted on the status line;
// Make Writable on a card that is no longer held read-only takes the sentence away.
TEST(HeldCards, AnEraseThatLeftItsCardHeldSaysSoWhereTheCardIsShown)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    card.write(u"DCIM/IMG_0001.JPG"_s, QByteArray(100, 'a'));
    ControllerParts parts;
    CardController cards(parts.cardParts());
    HeldCards held({parts.work, cards, parts.watcher, parts.status, parts.path(u"held-card.json"_s),
                    [](const HeldCardRecord &, std::stop_token) { return CardGiveBack::Result{}; }});
    parts.mounts->add(card.root(), u"CARD"_s, u"1234-ABCD"_s);
    parts.watcher.start();
    ASSERT_TRUE(waitUntil([&] { return cards.selectedCard().has_value(); }));
    const CardRef offered = CardRef::of(*cards.selectedCard());

    held.leftHeld(offered, HeldCardRecord::Left::unmounted);
    EXPECT_EQ(parts.status.text(), u"“CARD” was left unmounted. Unplug it and plug it in again to use it."_s);
    EXPECT_FALSE(held.isLeftReadOnly(offered.volume()));

    held.leftHeld(offered, HeldCardRecord::Left::readOnly);
    EXPECT_EQ(held.sentence(offered.volume()),
              u"“CARD” was left read-only because another program was using it. Close that program, then choose "
              "Make Writable."_s);
    // A folder card is mounted from no device of its own: nothing is held, and the sentence goes.
    QSignalSpy answered(&held, &HeldCards::givenBack);
    held.makeWritable(offered);
    ASSERT_TRUE(answered.wait(HangLimit::msecs));
    EXPECT_FALSE(held.sentence(offered.volume()));
}

// A start that finds its card still used by another program asks it with the erase's patience; a quit meanwhile ends
// that asking at once instead of waiting the patience out, and the card stays read-only, its record kept for the next
// start.
TEST(HeldCards, AQuitEndsTheAskingOfACardAnotherProgramStillUses)
{
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    ControllerParts parts;
    CardController cards(parts.cardParts());
    const QString recordPath = parts.path(u"held-card.json"_s);
    ASSERT_TRUE((HeldCardRecord{u"/dev/null"_s, u"1234-ABCD"_s, u"CARD"_s, card.root()}.write(recordPath)));
    auto asking = std::make_shared<std::atomic_bool>(false);
    HeldCards held({parts.work, cards, parts.watcher, parts.status, recordPath,
                    [asking](const HeldCardRecord &, std::stop_token stop) {
                        *asking = true;
                        // Another program holds the card for longer than any test: only the stop ends the asking.
                        std::mutex mutex;
                        std::unique_lock lock(mutex);
                        std::condition_variable_any().wait_for(lock, stop, std::chrono::milliseconds(HangLimit::msecs),
                                                               [] { return false; });
                        return CardGiveBack::Result{HeldCardRecord::Left::readOnly, u"another program is using it"_s, {}};
                    }});
    held.start();
    ASSERT_TRUE(waitUntil([&] { return asking->load(); })) << "the start never asked for the card";
    EXPECT_TRUE(parts.work.finish(QDeadlineTimer(HangLimit::msecs / 2))) << "the quit waited for the asking";
    EXPECT_TRUE(QFile::exists(recordPath)) << "the card is still held: the next start must find it";
}

namespace {

// The card "sdb1" of the UDisks2 stand-in, as the mount table shows it: read-only until it was mounted with no options,
// when `heldReadOnly`; and mounted writable by an automounter once Orvel's own mount was asked, when `automounted`.
QList<MountEntry> tableOf(const FakeUDisks &disks, const UDisksClient &udisks, bool heldReadOnly, bool automounted)
{
    const QStringList calls = disks.calls();
    const bool mountedWritable = calls.contains(u"Mount"_s);
    QList<MountEntry> table;
    for (const QString &point : udisks.mountPoints(QString::fromLatin1(FakeUDisks::block)))
        table << mountOf(u"/dev/sdb1"_s, point, heldReadOnly && !mountedWritable ? u"ro,nosuid"_s : u"rw,nosuid"_s);
    if (automounted && mountedWritable && table.isEmpty())
        table << mountOf(u"/dev/sdb1"_s, u"/media/user/CARD1"_s, u"rw,nosuid,nodev"_s);
    return table;
}

} // namespace

// A start that finds the record of a card an earlier run held gives it back through the eraser that held it, on the
// card's device now: found by its device, or by its file system's UUID under another device name; and, when the
// format was asked before the kill, by its device alone, under the new file system's UUID, mounted as UDisks2 mounts
// a card, and the status line says it was formatted. A card found nowhere is still accounted for on the status line,
// and one whose format was asked is not called formatted or not: it was pulled, and what it holds can't be told. Where
// the card is afterwards is read from the mount table, so an automounter that mounted it when Orvel could not is no
// card left unmounted.
TEST(HeldCards, AStartFindsTheHeldCardByItsDeviceOrUuidAndAFormattedOneUnderItsNewUuid)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakeUDisks disks;
    ASSERT_TRUE(disks.serveOn(bus.address()));
    const UDisksClient udisks(bus.address(), false);
    const QString cardUuid = QString::fromLatin1(FakeUDisks::cardUuid);
    const QString newUuid = u"6E5F-0A1B"_s;
    const QString notAuthorized = u"Not authorized to perform operation"_s;
    const QString gone = u"Orvel stopped while it held “CARD”, and the card isn’t connected now. Plug it in again to use "
                         "it."_s;
    struct Case
    {
        const char *name;
        QString device;         // as recorded
        bool formatAsked;       // as recorded
        QString uuidNow;        // the card's file system's UUID at the start
        QStringList mountedAt;  // where the card is mounted at the start
        bool heldReadOnly;      // mounted read-only there
        bool mountRefused;      // UDisks2 refuses to mount it
        bool automounted;       // an automounter mounts it writable once Orvel asked UDisks2 to
        QStringList calls;
        bool recordStays;
        QString status;
    };
    const Case cases[] = {
        {"held read-only, found by its device", u"/dev/sdb1"_s, false, cardUuid, {u"/media/u/CARD"_s}, true, false,
         false, {u"Unmount"_s, u"Mount"_s}, false, {}},
        {"unmounted, found by its UUID under another device name", u"/dev/sdc1"_s, false, cardUuid, {}, false, false,
         false, {u"Mount"_s}, false, {}},
        {"formatted under a new UUID, unmounted", u"/dev/sdb1"_s, true, newUuid, {}, false, false, false,
         {u"Mount"_s}, false, u"“CARD” was formatted."_s},
        {"formatted and mounted again before the kill", u"/dev/sdb1"_s, true, newUuid, {u"/media/u/CARD"_s}, false,
         false, false, {}, false, u"“CARD” was formatted."_s},
        {"formatted, and refused its mount", u"/dev/sdb1"_s, true, newUuid, {}, false, true, false, {u"Mount"_s}, true,
         u"“CARD” was formatted. “CARD” was left unmounted (Not authorized to perform operation). Unplug it and plug "
         "it in again to use it."_s},
        {"format asked, and the card still holds its file system", u"/dev/sdb1"_s, true, cardUuid, {}, false, false,
         false, {u"Mount"_s}, false, u"“CARD” wasn’t formatted."_s},
        // The recorded device is gone: pulled, or plugged into another reader.
        {"format asked, pulled, and nowhere to be seen", u"/dev/sdc1"_s, true, newUuid, {}, false, false, false, {},
         false,
         u"Orvel stopped while “CARD” was being formatted, and the card isn’t where it was, so Orvel can’t tell "
         "whether the format finished. Check what it holds before you use it."_s},
        {"format asked, and in another reader with its file system", u"/dev/sdc1"_s, true, cardUuid, {}, false, false,
         false, {u"Mount"_s}, false, u"“CARD” wasn’t formatted."_s},
        {"pulled, with no format asked", u"/dev/sdc1"_s, false, newUuid, {}, false, false, false, {}, false, gone},
        // Without the format asked, a new file system on the recorded device is another card: not guessed at.
        {"another card on its device", u"/dev/sdb1"_s, false, newUuid, {}, false, false, false, {}, false, gone},
        {"refused its mount, and mounted by an automounter", u"/dev/sdb1"_s, false, cardUuid, {}, false, true, true,
         {u"Mount"_s}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        disks.reset();
        disks.setUuid(c.uuidNow);
        disks.setMountPoints(c.mountedAt);
        if (c.mountRefused)
            disks.setMountError(u"org.freedesktop.UDisks2.Error.NotAuthorized"_s, notAuthorized);
        ControllerParts parts;
        CardController cards(parts.cardParts());
        const QString recordPath = parts.path(u"held-card.json"_s);
        HeldCardRecord record{c.device, cardUuid, u"CARD"_s, u"/media/u/CARD"_s};
        record.formatAsked = c.formatAsked;
        ASSERT_TRUE(record.write(recordPath));
        const auto eraser = std::make_shared<UDisksEraser>(udisks, BusyPatience{std::chrono::milliseconds(0), {}, {}});
        HeldCards held({parts.work, cards, parts.watcher, parts.status, recordPath,
                        [&, eraser](const HeldCardRecord &recorded, std::stop_token stop) {
                            // A format still under way is waited for; one that never began is not waited for here.
                            return CardGiveBack::giveBack(
                                udisks, *eraser, recorded, std::move(stop),
                                [&] { return tableOf(disks, udisks, c.heldReadOnly, c.automounted); },
                                std::chrono::milliseconds(0));
                        }});
        QSignalSpy answered(&held, &HeldCards::givenBack);
        held.start();
        ASSERT_TRUE(answered.wait(HangLimit::msecs));
        EXPECT_EQ(disks.calls(), c.calls) << disks.calls().join(u", ").toStdString();
        EXPECT_EQ(QFile::exists(recordPath), c.recordStays);
        EXPECT_EQ(parts.status.text(), c.status);
        EXPECT_TRUE(parts.fakeWindows.told.isEmpty()) << "nothing the user asked for: no box over the window";
    }
}
