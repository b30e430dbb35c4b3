// The erase's side of a card that a program still uses, against a stand-in for UDisks2 on a bus of the test's own:
// the card is asked again to unmount while it is busy, the caller's look comes before every try, and nothing is
// formatted unless the card was unmounted.
#include "engine/UDisksEraser.h"

#include "FakeUDisks.h"
#include "volumes/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace {

using namespace std::chrono_literals;

const QString changed = QStringLiteral("Something on CARD changed and isn’t offloaded yet, so it wasn’t formatted.");

struct Case
{
    const char *what;
    int busyAnswers;                     // the card is busy for this many tries
    std::chrono::milliseconds patience;  // how long it is asked again
    // What happens as the eraser is told the card is busy.
    std::function<void(FakeUDisks &, std::stop_source &)> whenBusy;
    std::optional<int> refuseAtLook;     // the look numbered so (from 1) says no
    EraseResult result;
    QStringList calls;
    int looks;                           // how many times the caller's look was asked
};

} // namespace

TEST(UDisksEraser, ABusyCardIsAskedAgainWithALookBeforeEachTryAndFormattedOnlyOnceUnmounted)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const QStringList erased{QStringLiteral("Unmount"), QStringLiteral("Unmount"), QStringLiteral("Unmount"),
                             QStringLiteral("Format exfat CARD"), QStringLiteral("Mount")};
    const QString busyText = QString::fromLatin1(FakeUDisks::busyText);
    const Case cases[] = {
        {"free at the first try", 0, 0ms, {}, std::nullopt,
         {EraseResult::erased, {}, QStringLiteral("/media/u/CARD")},
         {QStringLiteral("Unmount"), QStringLiteral("Format exfat CARD"), QStringLiteral("Mount")}, 1},
        {"let go of within the patience", 2, 1h, {}, std::nullopt,
         {EraseResult::erased, {}, QStringLiteral("/media/u/CARD")}, erased, 3},
        {"busy for longer than the patience", 1000, 0ms, {}, std::nullopt, {EraseResult::busy, busyText, {}},
         {QStringLiteral("Unmount")}, 1},
        {"the look says no before the first try", 0, 1h, {}, 1, {EraseResult::refused, changed, {}}, {}, 1},
        {"the look says no after a busy answer", 5, 1h, {}, 2, {EraseResult::refused, changed, {}},
         {QStringLiteral("Unmount")}, 2},
        {"another card at the mount point while it was busy", 5, 1h,
         [](FakeUDisks &disks, std::stop_source &) { disks.setMountPoint(QStringLiteral("/media/u/OTHER")); },
         std::nullopt, {EraseResult::moved, {}, {}}, {QStringLiteral("Unmount")}, 1},
        // Were the stop not followed, the next try would find the card free and erase it.
        {"the application quits while it is busy", 1, 1h,
         [](FakeUDisks &, std::stop_source &stop) { stop.request_stop(); }, std::nullopt,
         {EraseResult::stopped, {}, {}}, {QStringLiteral("Unmount")}, 1},
    };
    FakeUDisks disks;
    const QString address = bus.address();
    ASSERT_TRUE(disks.serveOn(address));
    for (const Case &c : cases) {
        disks.reset();
        disks.setBusyAnswers(c.busyAnswers);
        std::stop_source stop;
        BusyPatience patience{c.patience, stop.get_token(), [&] {
                                  if (c.whenBusy)
                                      c.whenBusy(disks, stop);
                              }};
        const UDisksEraser eraser(UDisksClient(address, false), std::move(patience));
        int looks = 0;
        const auto look = [&]() -> std::optional<QString> {
            ++looks;
            if (c.refuseAtLook == looks)
                return changed;
            return std::nullopt;
        };
        const EraseResult result = eraser.erase(QStringLiteral("sdb1"), CardFileSystem{}, QStringLiteral("CARD"),
                                                QStringLiteral("/media/u/CARD"), look);
        EXPECT_EQ(result, c.result) << c.what << ": " << result.text.toStdString();
        EXPECT_EQ(disks.calls(), c.calls) << c.what << ": " << disks.calls().join(u", ").toStdString();
        EXPECT_EQ(looks, c.looks) << c.what;
    }
}

// Only a busy card is asked again: any other answer is the erase's end at once, in UDisks2's words.
TEST(UDisksEraser, AnUnmountRefusedForAnotherReasonIsNotAskedAgain)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    FakeUDisks disks;
    ASSERT_TRUE(disks.serveOn(bus.address()));
    disks.setUnmountError(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"),
                          QStringLiteral("Not authorized to perform operation"));
    const UDisksEraser eraser(UDisksClient(bus.address(), false), BusyPatience{1h, {}, {}});
    EXPECT_EQ(eraser.erase(QStringLiteral("sdb1"), CardFileSystem{}, QStringLiteral("CARD"),
                           QStringLiteral("/media/u/CARD"), {}),
              (EraseResult{EraseResult::failed, QStringLiteral("Not authorized to perform operation"), {}}));
    EXPECT_EQ(disks.calls(), QStringList{QStringLiteral("Unmount")});
}
