/*
 * Checks the rules that decide whether a card may be formatted, and which one message is given
 * when it may not. A Situation starts as a removable card that passes; each case alters it and
 * puts it to FormatGuard::refusal, where no value means that formatting may go ahead. The first
 * check to fail gives the message, so a case meant for a later check must satisfy the earlier
 * ones. Path cleaning and partition names are then tested by themselves.
 */
#include "engine/FormatGuard.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

DiskFacts cardFacts()
{
    DiskFacts card;
    card.deviceIdentifier = QStringLiteral("sdb1");
    card.parentWholeDisk = QStringLiteral("sdb");
    card.mountPoint = QStringLiteral("/media/u/CARD");
    // Cases clear these separately: isRemovableOrExternal alone is enough for an external drive,
    // but isEjectable alone does not help an internal one.
    card.isRemovable = card.isEjectable = card.isRemovableOrExternal = true;
    return card;
}

DiskFacts disk(const char *device, const char *wholeDisk)
{
    DiskFacts facts;
    facts.deviceIdentifier = QString::fromUtf8(device);
    facts.parentWholeDisk = QString::fromUtf8(wholeDisk);
    facts.isInternal = true;
    return facts;
}

struct Situation
{
    DiskFacts card = cardFacts();
    // The card's own mount point must match this once both are cleaned: an extra slash makes no
    // difference, upper and lower case do.
    QString expected = QStringLiteral("/media/u/CARD");
    // Shares neither name with the card, so the startup check passes until a case changes it.
    std::optional<DiskFacts> boot = disk("vda", "vda");
    // The destination's drive and its folder's path are judged separately, and either one alone is
    // enough to refuse.
    std::optional<DiskFacts> destination;
    std::optional<QString> destinationPath;
};

const QString locationChanged = QStringLiteral("The card’s location changed. Reinsert it and try again.");
const QString onlyMemoryCards = QStringLiteral("Orvel only formats memory cards.");
const QString partOfComputer = QStringLiteral("This drive is part of your Computer, so Orvel won’t format it.");
const QString onCard = QStringLiteral("Your destination folder is on this card.");

} // namespace

TEST(FormatGuard, RefusesWithTheFirstCheckThatFails)
{
    struct Case
    {
        const char *what;
        std::function<void(Situation &)> change;
        std::optional<QString> refusal;
    };
    // Rows that mount the card outside the media folders change expected too, or the location
    // check would answer first. /media/u/CARD2/Backup is allowed although it begins with the
    // card's path, since whole folder names are compared; /media/u/CARD2/../CARD/x is refused,
    // since it is cleaned first.
    const Case cases[] = {
        {"a removable card", [](Situation &) {}, std::nullopt},
        {"trailing slash", [](Situation &s) { s.card.mountPoint = QStringLiteral("/media/u/CARD/"); }, std::nullopt},
        {"known with a trailing slash", [](Situation &s) { s.expected = QStringLiteral("/media/u//CARD/"); },
         std::nullopt},
        {"under /run/media", [](Situation &s) { s.card.mountPoint = s.expected = QStringLiteral("/run/media/u/C"); },
         std::nullopt},
        {"no mount point", [](Situation &s) { s.card.mountPoint.reset(); }, locationChanged},
        {"another mount point", [](Situation &s) { s.card.mountPoint = QStringLiteral("/media/u/CARD 1"); },
         locationChanged},
        {"a mount point of another case", [](Situation &s) { s.card.mountPoint = QStringLiteral("/media/u/card"); },
         locationChanged},
        {"mounted at /", [](Situation &s) { s.card.mountPoint = s.expected = QStringLiteral("/"); }, onlyMemoryCards},
        {"outside the media folders",
         [](Situation &s) { s.card.mountPoint = s.expected = QStringLiteral("/mnt/CARD"); }, onlyMemoryCards},
        {"a whole disk", [](Situation &s) { s.card.deviceIdentifier = QStringLiteral("sdb"); }, onlyMemoryCards},
        {"a mapped device", [](Situation &s) { s.card.deviceIdentifier = QStringLiteral("dm-0"); }, onlyMemoryCards},
        {"a partition named with a path",
         [](Situation &s) { s.card.deviceIdentifier = QStringLiteral("../sdb1"); }, onlyMemoryCards},
        {"the startup partition", [](Situation &s) { s.boot = disk("sdb1", "sdx"); },
         QStringLiteral("That’s your startup disk.")},
        {"on the startup disk", [](Situation &s) { s.boot = disk("sdb2", "sdb"); },
         QStringLiteral("That’s your startup disk.")},
        {"startup facts without a whole disk", [](Situation &s) { s.boot->parentWholeDisk.reset(); }, std::nullopt},
        {"without startup facts", [](Situation &s) { s.boot.reset(); }, std::nullopt},
        {"system media", [](Situation &s) { s.card.isOSInternal = true; }, partOfComputer},
        {"a fixed internal disk",
         [](Situation &s) { s.card.isRemovable = s.card.isEjectable = s.card.isRemovableOrExternal = false; },
         QStringLiteral("Orvel only formats removable cards.")},
        {"an ejectable internal drive",
         [](Situation &s) {
             s.card.isRemovable = s.card.isRemovableOrExternal = false;
             s.card.isInternal = true;
         },
         partOfComputer},
        {"an external drive", [](Situation &s) { s.card.isRemovable = s.card.isEjectable = false; }, std::nullopt},
        {"a removable card that says internal", [](Situation &s) { s.card.isInternal = true; }, std::nullopt},
        {"destination inside the card",
         [](Situation &s) { s.destinationPath = QStringLiteral("/media/u/CARD/Backup"); }, onCard},
        {"destination is the card", [](Situation &s) { s.destinationPath = QStringLiteral("/media/u/CARD/./"); },
         onCard},
        {"destination beside the card",
         [](Situation &s) { s.destinationPath = QStringLiteral("/media/u/CARD2/Backup"); }, std::nullopt},
        {"destination back into the card",
         [](Situation &s) { s.destinationPath = QStringLiteral("/media/u/CARD2/../CARD/x"); }, onCard},
        {"destination volume is the card", [](Situation &s) { s.destination = disk("sdb1", "sdb"); }, onCard},
        {"destination on the card's drive", [](Situation &s) { s.destination = disk("sdb2", "sdb"); },
         QStringLiteral("Your destination folder is on the same drive as this card.")},
        {"destination on another drive", [](Situation &s) { s.destination = disk("sdc1", "sdc"); }, std::nullopt},
        {"destination without a whole disk",
         [](Situation &s) {
             // sdb2 is not the card's sdb1, and without a whole disk nothing shows that they share
             // a drive, so this is not refused.
             s.destination = disk("sdb2", "sdb");
             s.destination->parentWholeDisk.reset();
         },
         std::nullopt},
        {"startup before destination",
         [](Situation &s) {
             // Both the startup and the destination check would refuse this; the message tells
             // which comes first.
             s.boot = disk("sdb2", "sdb");
             s.destinationPath = QStringLiteral("/media/u/CARD/x");
         },
         QStringLiteral("That’s your startup disk.")},
    };
    for (const Case &c : cases) {
        // Made anew for each row, since change alters it in place.
        Situation s;
        c.change(s);
        EXPECT_EQ(FormatGuard::refusal(s.card, s.expected, s.boot, s.destination, s.destinationPath), c.refusal)
            << c.what;
    }
}

// Cleaning must leave / its slash, and an empty path stays empty instead of becoming the current
// folder.
TEST(FormatGuard, StandardizedPaths)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/", "/"},
        {"/media/u/CARD/", "/media/u/CARD"},
        {"/media//u/./CARD", "/media/u/CARD"},
        {"/media/u/X/../CARD", "/media/u/CARD"},
        {"", ""},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(FormatGuard::standardized(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

TEST(FormatGuard, PartitionNames)
{
    // A drive whose name ends in a digit takes a p before the partition number, so nvme0n1p2 is a
    // partition and nvme0n1 a whole drive.
    for (const char *name : {"sdb1", "sdaa12", "mmcblk0p1", "loop3p1", "nvme0n1p2", "vdb1", "nbd0p1"})
        EXPECT_TRUE(FormatGuard::isPartitionName(QString::fromUtf8(name))) << name;
    // The match must reach the very end of the name: in a regular expression, $ alone would also
    // accept sdb1 followed by a line break.
    for (const char *name : {"sdb", "mmcblk0", "loop3", "nvme0n1", "dm-0", "sr0", "mmcblk0boot0", "sdb1 ", "/dev/sdb1",
                             "sdb1\n", ""})
        EXPECT_FALSE(FormatGuard::isPartitionName(QString::fromUtf8(name))) << name;
}
