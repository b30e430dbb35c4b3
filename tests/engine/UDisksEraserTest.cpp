// The erase's side of a card that a program still uses, and of the card held still for its check, against a
// stand-in for UDisks2 on a bus of the test's own: the card is unmounted and mounted again read-only before the check,
// asked again to unmount while it is busy, the caller's look comes before every try to unmount it for the erase,
// nothing is formatted unless the held card was unmounted, and a card not erased is mounted again as it was.
#include "engine/UDisksEraser.h"

#include "FakeUDisks.h"
#include "support/SentencePrinters.h"
#include "volumes/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The stand-in's card as the user confirmed it, or another file system in its place when `uuid` is given.
CardIdentity confirmedCard(const QString &uuid = QString::fromLatin1(FakeUDisks::cardUuid))
{
    return {QString::fromLatin1(FakeUDisks::cardDevice),
            uuid.isEmpty() ? std::nullopt : std::optional(uuid)};
}

// What the stand-in records of the calls an erase makes of it.
const QString unmount = QStringLiteral("Unmount");
const QString held = QStringLiteral("Mount ro");
const QString format = QStringLiteral("Format exfat CARD");
const QString mount = QStringLiteral("Mount");

const QString cardAt = QStringLiteral("/media/u/CARD");
const EraseResult erased{EraseResult::erased, {}, cardAt};

// The stand-in for UDisks2 on a bus of the test's own, and erasers of its card that speak to it.
struct StandIn
{
    PrivateSessionBus bus;
    FakeUDisks disks;

    [[nodiscard]] testing::AssertionResult serving()
    {
        if (bus.address().isEmpty())
            return testing::AssertionFailure() << "dbus-daemon did not start";
        if (!disks.serveOn(bus.address()))
            return testing::AssertionFailure() << "the stand-in did not serve on the bus";
        return testing::AssertionSuccess();
    }
    UDisksEraser eraser(BusyPatience patience) const
    {
        return UDisksEraser(UDisksClient(bus.address(), false), std::move(patience));
    }
    // The erase of the stand-in's card "CARD", sdb1 at /media/u/CARD.
    EraseResult erase(BusyPatience patience, const EraseChecks &checks) const
    {
        return eraser(std::move(patience))
            .erase(QStringLiteral("sdb1"), CardFileSystem{}, QStringLiteral("CARD"), cardAt, checks);
    }
    // What was asked of the stand-in, for a failure's message.
    std::string calls() const { return disks.calls().join(u", ").toStdString(); }
};

const QString changed = QStringLiteral("“DCIM/C0003.MP4” isn’t offloaded yet, so CARD wasn’t formatted.");
const QString copyChanged =
    QStringLiteral("The copy of “DCIM/C0001.MP4” changed after Orvel compared it, so CARD wasn’t formatted.");

struct Case
{
    const char *what;
    int busyAnswers;                     // the card is busy for this many tries
    int freeFirst;                       // after this many unmounts that find it free
    std::chrono::milliseconds patience;  // how long it is asked again
    // What happens as the eraser is told the card is busy.
    std::function<void(FakeUDisks &, std::stop_source &)> whenBusy;
    bool checkRefuses;                   // the check while the card is held says no
    std::optional<int> refuseAtLook;     // the look numbered so (from 1) says no
    EraseResult result;
    QStringList calls;
    int checks;                          // how many times the check was asked
    int looks;                           // how many times the caller's look was asked
    bool userStops = false;              // the caller's stop is requested as it is told the card is busy
    int stopWhileUnmounting = 0;         // the caller's stop is requested while the unmount numbered so (from 1) is
                                         // under way, before it is answered
    bool writableMountRefused = false;   // UDisks2 refuses to mount the card writable
    int busyGivingBack = 0;              // busy answers while the held card is given back, which the caller is not
                                         // told of: its Stop does not end that asking
};

} // namespace

TEST(UDisksEraser, TheCardIsHeldStillForItsCheckAskedAgainWhileBusyAndGivenBackUnlessErased)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    const QString busyText = QString::fromLatin1(FakeUDisks::busyText);
    const QString notAuthorized = QStringLiteral("Not authorized to perform operation");
    const Case cases[] = {
        {"free at the first try", 0, 0, 0ms, {}, false, std::nullopt, erased, {unmount, held, unmount, format, mount},
         1, 1},
        {"let go of within the patience", 2, 0, 1h, {}, false, std::nullopt, erased,
         {unmount, unmount, unmount, held, unmount, format, mount}, 1, 1},
        {"the held card let go of within the patience", 2, 1, 1h, {}, false, std::nullopt, erased,
         {unmount, held, unmount, unmount, unmount, format, mount}, 1, 3},
        {"busy for longer than the patience", 1000, 0, 0ms, {}, false, std::nullopt,
         {EraseResult::busy, busyText, {}}, {unmount}, 0, 0},
        {"the check says no", 0, 0, 1h, {}, true, std::nullopt, {EraseResult::refused, changed, {}},
         {unmount, held, unmount, mount}, 1, 0},
        {"the look says no before the first try", 0, 0, 1h, {}, false, 1, {EraseResult::refused, copyChanged, {}},
         {unmount, held, unmount, mount}, 1, 1},
        {"the look says no after a busy answer", 1, 1, 1h, {}, false, 2, {EraseResult::refused, copyChanged, {}},
         {unmount, held, unmount, unmount, mount}, 1, 2},
        {"another card at the mount point while it was busy", 5, 0, 1h,
         [](FakeUDisks &disks, std::stop_source &) { disks.setMountPoint(QStringLiteral("/media/u/OTHER")); }, false,
         std::nullopt, {EraseResult::moved, {}, {}}, {unmount}, 0, 0},
        // Were the stop not followed, the next try would find the card free and erase it.
        {"the application quits while it is busy", 1, 0, 1h,
         [](FakeUDisks &, std::stop_source &stop) { stop.request_stop(); }, false, std::nullopt,
         {EraseResult::stopped, {}, {}}, {unmount}, 0, 0},
        // The user's Stop reaches either wait, and the card is left as the user had it: never unmounted, or the held
        // card mounted again.
        {"the user stops while the card is busy before the check", 1, 0, 1h, {}, false, std::nullopt,
         {EraseResult::stopped, {}, {}}, {unmount}, 0, 0, true},
        {"the user stops while the held card is busy for the erase", 1, 1, 1h, {}, false, std::nullopt,
         {EraseResult::stopped, {}, {}}, {unmount, held, unmount, unmount, mount}, 1, 1, true},
        // A try to unmount takes seconds on a loaded machine. A stop that comes while one is under way, and that try
        // then succeeds, erases nothing: the card is mounted again, writable, as the user had it.
        {"the user stops while the unmount from the user's mount point is under way", 0, 0, 1h, {}, false,
         std::nullopt, {EraseResult::stopped, {}, {}}, {unmount, mount}, 0, 0, false, 1},
        {"the user stops while a try to unmount the held card is under way after a busy answer", 1, 1, 1h, {}, false,
         std::nullopt, {EraseResult::stopped, {}, {}}, {unmount, held, unmount, unmount, mount}, 1, 2, false, 3},
        {"the user stops while the first try to unmount the held card is under way", 0, 0, 1h, {}, false, std::nullopt,
         {EraseResult::stopped, {}, {}}, {unmount, held, unmount, mount}, 1, 1, false, 2},
        // Given back with the same patience; a card still busy when it runs out is left read-only, and the result
        // says so, where, and why.
        {"the held card still busy when it is given back", 1000, 1, 0ms, {}, false, std::nullopt,
         {EraseResult::busy, busyText, {}, {CardLeft::readOnly, cardAt, true, busyText}},
         {unmount, held, unmount, unmount}, 1, 1, false, 0, false, 1},
        {"the card given back is refused its writable mount", 0, 0, 1h, {}, true, std::nullopt,
         {EraseResult::refused, changed, {}, {CardLeft::unmounted, {}, false, notAuthorized}},
         {unmount, held, unmount, mount}, 1, 0, false, 0, true},
    };
    for (const Case &c : cases) {
        disks.reset();
        disks.setBusyAnswers(c.busyAnswers, c.freeFirst);
        std::stop_source stop;
        int busyAnswers = 0;
        BusyPatience patience{c.patience, stop.get_token(), [&] {
                                  ++busyAnswers;
                                  if (c.whenBusy)
                                      c.whenBusy(disks, stop);
                              }};
        int checks = 0;
        int looks = 0;
        EraseChecks asked;
        asked.confirmed = confirmedCard();
        std::stop_source userStop;
        asked.stop = userStop.get_token();
        disks.setWhileUnmounting([&](int unmount) {
            if (unmount == c.stopWhileUnmounting)
                userStop.request_stop();
        });
        if (c.writableMountRefused)
            disks.setMountError(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"), notAuthorized);
        int toldBusy = 0;
        asked.busy = [&] {
            ++toldBusy;
            if (c.userStops)
                userStop.request_stop();
        };
        asked.whileHeld = [&](const QString &heldAt) -> std::optional<QString> {
            ++checks;
            EXPECT_EQ(disks.calls().value(disks.calls().size() - 1), held) << c.what << ": checked while held";
            EXPECT_EQ(heldAt, cardAt) << c.what;
            if (c.checkRefuses)
                return changed;
            return std::nullopt;
        };
        asked.beforeErase = [&]() -> std::optional<QString> {
            ++looks;
            if (c.refuseAtLook == looks)
                return copyChanged;
            return std::nullopt;
        };
        const EraseResult result = standIn.erase(std::move(patience), asked);
        EXPECT_EQ(result, c.result) << c.what << ": " << result.text.toStdString();
        EXPECT_EQ(disks.calls(), c.calls) << c.what << ": " << standIn.calls();
        EXPECT_EQ(checks, c.checks) << c.what;
        EXPECT_EQ(looks, c.looks) << c.what;
        EXPECT_EQ(toldBusy + c.busyGivingBack, busyAnswers)
            << c.what << ": the caller was not told of every busy answer";
    }
}

// A card whose file system is mounted somewhere else as well cannot be held still: whatever writes through the other
// mount would be erased. It is left as it is, as a card a program uses.
TEST(UDisksEraser, ACardMountedTwiceIsLeftAsItIs)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    disks.setMountPoints({cardAt, QStringLiteral("/mnt/view")});
    bool checked = false;
    EraseChecks checks;
    checks.confirmed = confirmedCard();
    checks.whileHeld = [&checked](const QString &) {
        checked = true;
        return std::optional<QString>();
    };
    EXPECT_EQ(standIn.erase(BusyPatience{1h, {}, {}}, checks), (EraseResult{EraseResult::busy, {}, {}}));
    EXPECT_TRUE(disks.calls().isEmpty()) << standIn.calls();
    EXPECT_FALSE(checked);
}

// Only a busy card is asked again: any other answer is the erase's end at once, in UDisks2's words.
TEST(UDisksEraser, AnUnmountRefusedForAnotherReasonIsNotAskedAgain)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    disks.setUnmountError(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"),
                          QStringLiteral("Not authorized to perform operation"));
    EraseChecks checks;
    checks.confirmed = confirmedCard();
    EXPECT_EQ(standIn.erase(BusyPatience{1h, {}, {}}, checks),
              (EraseResult{EraseResult::failed, QStringLiteral("Not authorized to perform operation"), {}}));
    EXPECT_EQ(disks.calls(), QStringList{unmount});
}

// A card an erase left read-only, once the program that held it let go: unmounted from where it was held and mounted
// again writable. Still busy when the patience runs out, or stopped, it stays read-only and says why; a card no longer
// at the held mount point is the user's as it is now.
TEST(UDisksEraser, ACardLeftReadOnlyIsMadeWritableAgain)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    const QString heldAt = cardAt;
    const QString busyText = QString::fromLatin1(FakeUDisks::busyText);
    struct Case
    {
        const char *what;
        int busyAnswers;
        std::chrono::milliseconds patience;
        bool userStops; // as the caller is told the card is busy
        QString mountedAt;
        CardLeft left;
        QStringList calls;
    };
    const Case cases[] = {
        {"free", 0, 0ms, false, heldAt, {CardLeft::asTheUserHadIt, heldAt, false, {}}, {unmount, mount}},
        {"let go of within the patience", 2, 1h, false, heldAt, {CardLeft::asTheUserHadIt, heldAt, false, {}},
         {unmount, unmount, unmount, mount}},
        {"busy for longer than the patience", 1000, 0ms, false, heldAt, {CardLeft::readOnly, heldAt, true, busyText},
         {unmount}},
        {"stopped while busy", 1000, 1h, true, heldAt, {CardLeft::readOnly, heldAt, false, {}}, {unmount}},
        {"unmounted meanwhile", 0, 0ms, false, {}, {CardLeft::asTheUserHadIt, heldAt, false, {}}, {mount}},
        {"another mount there now", 0, 0ms, false, QStringLiteral("/media/u/CARD1"),
         {CardLeft::asTheUserHadIt, QStringLiteral("/media/u/CARD1"), false, {}}, {}},
    };
    for (const Case &c : cases) {
        disks.reset();
        disks.setBusyAnswers(c.busyAnswers);
        disks.setMountPoints(c.mountedAt.isEmpty() ? QStringList() : QStringList{c.mountedAt});
        std::stop_source stop;
        int toldBusy = 0;
        const UDisksEraser eraser = standIn.eraser(BusyPatience{c.patience, {}, {}});
        const CardLeft left = eraser.makeWritable(QStringLiteral("sdb1"), heldAt, stop.get_token(), [&] {
            ++toldBusy;
            if (c.userStops)
                stop.request_stop();
        });
        EXPECT_EQ(left, c.left) << c.what << ": " << left.kind << " " << left.why.toStdString();
        EXPECT_EQ(disks.calls(), c.calls) << c.what << ": " << standIn.calls();
        EXPECT_EQ(toldBusy, std::min(c.busyAnswers, int(c.calls.count(unmount)))) << c.what;
    }
}

// The card's file system reached through another device as well (a second loop device of its image, the card seen
// through another reader) is known by its UUID: whatever writes through that mount would be erased, so the card is left
// as it is, and the outcome names the other mount of its file system, whether that mount was there before the first try
// or came while the card was busy. Where the other devices cannot be listed the card is not held still on a guess; another file system, a device
// of the card's file system that is not mounted, and a card without a UUID hold nothing back.
TEST(UDisksEraser, ACardWhoseFileSystemIsMountedFromAnotherDeviceIsLeftAsItIs)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    const QString card = QString::fromLatin1(FakeUDisks::cardUuid);
    const QString view = QStringLiteral("/mnt/view");
    const EraseResult leftAsItIs{EraseResult::busy, {}, {}};
    const EraseResult twinMounted{EraseResult::twin, {}, {}};
    const QStringList erasing{unmount, held, unmount, format, mount};
    const struct
    {
        const char *what;
        QString cardUuid;
        QList<FakeUDisks::OtherBlock> others;
        bool listed;
        QList<FakeUDisks::OtherBlock> whenBusy; // the other devices once the card answered busy (none: no busy answer)
        EraseResult result;
        QStringList calls;
    } cases[] = {
        {"mounted from another device", card, {{QStringLiteral("loop1"), card, {view}}}, true, {}, twinMounted, {}},
        {"mounted from another device while the card was busy", card, {{QStringLiteral("loop1"), card, {}}}, true,
         {{QStringLiteral("loop1"), card, {view}}}, twinMounted, {unmount}},
        {"the other devices cannot be listed", card, {}, false, {}, leftAsItIs, {}},
        {"another device of its file system, not mounted", card, {{QStringLiteral("loop1"), card, {}}}, true, {},
         erased, erasing},
        {"another file system mounted", card, {{QStringLiteral("sdc1"), QStringLiteral("0000-1111"), {view}}}, true,
         {}, erased, erasing},
        {"no UUID on the card nor on the other device", QString(), {{QStringLiteral("loop1"), QString(), {view}}},
         true, {}, erased, erasing},
    };
    for (const auto &c : cases) {
        disks.reset();
        disks.setUuid(c.cardUuid);
        disks.setOtherBlocks(c.others, c.listed);
        if (!c.whenBusy.isEmpty())
            disks.setBusyAnswers(1);
        bool checked = false;
        EraseChecks checks;
        checks.confirmed = confirmedCard(c.cardUuid);
        checks.whileHeld = [&checked](const QString &) {
            checked = true;
            return std::optional<QString>();
        };
        EXPECT_EQ(standIn.erase(BusyPatience{1h, {}, [&] { disks.setOtherBlocks(c.whenBusy); }}, checks), c.result)
            << c.what;
        EXPECT_EQ(disks.calls(), c.calls) << c.what << ": " << standIn.calls();
        EXPECT_EQ(checked, c.result == erased) << c.what;
    }
}

// The patience a busy card is given counts from its first busy answer: what comes before it (the look before each try,
// the check while the card is held, reaching UDisks2 on a loaded machine) may take long, and would otherwise leave the
// program on the card no time to let go. The test's clock moves an hour where the test says.
TEST(UDisksEraser, ThePatienceCountsFromTheFirstBusyAnswer)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    const EraseResult busy{EraseResult::busy, QString::fromLatin1(FakeUDisks::busyText), {}};
    const struct
    {
        const char *what;
        int busyAnswers;
        int freeFirst;
        bool slowCheck; // the check while the card is held takes an hour
        bool slowLook;  // the look before the first try to unmount the held card takes an hour
        std::chrono::milliseconds perBusyAnswer; // how long each busy answer takes
        EraseResult result;
        QStringList calls;
    } cases[] = {
        {"a long check, then the held card busy for a while", 2, 1, true, false, 1s, erased,
         {unmount, held, unmount, unmount, unmount, format, mount}},
        {"a long look before the first try, the held card busy for a while", 2, 1, false, true, 1s, erased,
         {unmount, held, unmount, unmount, unmount, format, mount}},
        {"busy for longer than the patience", 8, 0, false, false, 1s, busy,
         {unmount, unmount, unmount, unmount, unmount}},
    };
    for (const auto &c : cases) {
        disks.reset();
        disks.setBusyAnswers(c.busyAnswers, c.freeFirst);
        const auto clock = std::make_shared<std::chrono::milliseconds>(0);
        BusyPatience patience{5s, {}, [clock, &c] { *clock += c.perBusyAnswer; }};
        patience.now = [clock] { return BusyPatience::Clock::time_point(*clock); };
        EraseChecks checks;
        checks.confirmed = confirmedCard();
        checks.whileHeld = [clock, &c](const QString &) {
            if (c.slowCheck)
                *clock += 1h;
            return std::optional<QString>();
        };
        checks.beforeErase = [clock, &c, looks = 0]() mutable {
            if (c.slowLook && looks++ == 0)
                *clock += 1h;
            return std::optional<QString>();
        };
        EXPECT_EQ(standIn.erase(std::move(patience), checks), c.result) << c.what;
        EXPECT_EQ(disks.calls(), c.calls) << c.what << ": " << standIn.calls();
    }
}

// The go-ahead is the erase's last word: asked once, after the held card was unmounted for the erase and right before
// the format. A no there (the user's Stop came as the look again ended) formats nothing and mounts the card again as
// the user had it.
TEST(UDisksEraser, TheGoAheadRightBeforeTheFormatDecides)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    for (const bool goAhead : {true, false}) {
        disks.reset();
        EraseChecks checks;
        checks.confirmed = confirmedCard();
        QList<QStringList> askedAfter;
        checks.goAhead = [&] {
            askedAfter.append(disks.calls());
            return goAhead;
        };
        const EraseResult result = standIn.erase(BusyPatience{1h, {}, {}}, checks);
        EXPECT_EQ(askedAfter, QList<QStringList>{(QStringList{unmount, held, unmount})}) << goAhead;
        EXPECT_EQ(result, (goAhead ? erased : EraseResult{EraseResult::stopped, {}, {}})) << goAhead;
        const QStringList calls = goAhead ? QStringList{unmount, held, unmount, format, mount}
                                          : QStringList{unmount, held, unmount, mount};
        EXPECT_EQ(disks.calls(), calls) << goAhead << ": " << standIn.calls();
    }
}

// Only the card the user confirmed is held, checked and erased. Another card of its label at its mount point (the card
// pulled, the other mounted in its place), another card in its reader under the same device, or a card whose device
// was not known at the confirmation ends the erase at once, wherever it is met: nothing of the other card is read (the
// check that marks copies found wanting is never asked of it), nothing is formatted, and a card the erase mounted
// read-only goes back writable.
TEST(UDisksEraser, OnlyTheConfirmedCardIsHeldCheckedAndErased)
{
    StandIn standIn;
    ASSERT_TRUE(standIn.serving());
    FakeUDisks &disks = standIn.disks;
    const QString otherUuid = QStringLiteral("7E57-0002");
    const auto anotherDevice = [](FakeUDisks &d) { d.setDevice(QStringLiteral("8:33")); };
    const auto anotherFileSystem = [&otherUuid](FakeUDisks &d) { d.setUuid(otherUuid); };
    const struct
    {
        const char *what;
        CardIdentity confirmed;
        std::function<void(FakeUDisks &)> before;     // the card there when the erase begins
        std::function<void(FakeUDisks &)> whenBusy;   // as the first busy answer is told
        int swapWhileUnmounting;                      // another card in the reader during this unmount (from 1)
        bool swapWhileChecked;                        // another card in the reader while the held card was checked
        QStringList calls;
        int checks;
        int looks;
        bool swapAtGoAhead = false;                   // another card in the reader while the go-ahead was given
    } cases[] = {
        {"another device at the mount point", confirmedCard(), anotherDevice, {}, 0, false, {}, 0, 0},
        {"another file system in the device at the mount point", confirmedCard(), anotherFileSystem, {}, 0, false, {},
         0, 0},
        {"no device known at the confirmation", {std::nullopt, QString::fromLatin1(FakeUDisks::cardUuid)}, {}, {}, 0,
         false, {}, 0, 0},
        {"another card at the mount point while the card was busy", confirmedCard(), {}, anotherFileSystem, 0, false,
         {unmount}, 0, 0},
        {"another card in the reader between the unmount and the read-only mount", confirmedCard(), {}, {}, 1, false,
         {unmount, held, unmount, mount}, 0, 0},
        {"another card in the reader and at the held place while the held card was checked", confirmedCard(), {}, {}, 0,
         true,
         {unmount, held}, 1, 0},
        {"another card in the reader while the held card was unmounted for the erase", confirmedCard(), {}, {}, 2,
         false, {unmount, held, unmount}, 1, 1},
        {"another card in the reader while the go-ahead was given", confirmedCard(), {}, {}, 0, false,
         {unmount, held, unmount}, 1, 1, true},
    };
    for (const auto &c : cases) {
        disks.reset();
        if (c.before)
            c.before(disks);
        if (c.whenBusy)
            disks.setBusyAnswers(1);
        disks.setWhileUnmounting([&](int unmounting) {
            if (unmounting == c.swapWhileUnmounting)
                anotherFileSystem(disks);
        });
        bool told = false;
        BusyPatience patience{1h, {}, [&] {
                                  if (c.whenBusy && !std::exchange(told, true))
                                      c.whenBusy(disks);
                              }};
        int checks = 0;
        int looks = 0;
        EraseChecks asked;
        asked.confirmed = c.confirmed;
        asked.whileHeld = [&](const QString &) -> std::optional<QString> {
            ++checks;
            // What the check read was the other card's: its bytes differ from the confirmed card's copies.
            if (c.swapWhileChecked) {
                anotherFileSystem(disks);
                return changed;
            }
            return std::nullopt;
        };
        asked.beforeErase = [&] {
            ++looks;
            return std::optional<QString>();
        };
        asked.goAhead = [&] {
            if (c.swapAtGoAhead)
                anotherFileSystem(disks);
            return true;
        };
        EXPECT_EQ(standIn.erase(std::move(patience), asked), (EraseResult{EraseResult::anotherCard, {}, {}})) << c.what;
        EXPECT_EQ(disks.calls(), c.calls) << c.what << ": " << standIn.calls();
        EXPECT_EQ(checks, c.checks) << c.what;
        EXPECT_EQ(looks, c.looks) << c.what;
    }
}
