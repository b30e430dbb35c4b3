/*
 * Decides from facts about the card, the startup disk and the destination whether a card may be
 * formatted. The tests in refusal() run in order and the first that objects supplies the sentence
 * shown; none means no objection. Paths are normalized before they are compared.
 */
#include "engine/FormatGuard.h"

#include <QDir>
#include <QRegularExpression>

namespace FormatGuard {

namespace {

const QString locationChanged = QStringLiteral("The card’s location changed. Reinsert it and try again.");
const QString onlyMemoryCards = QStringLiteral("Orvel only formats memory cards.");
const QString startupDisk = QStringLiteral("That’s your startup disk.");
const QString partOfComputer = QStringLiteral("This drive is part of your Computer, so Orvel won’t format it.");
const QString onlyRemovable = QStringLiteral("Orvel only formats removable cards.");
const QString destinationOnCard = QStringLiteral("Your destination folder is on this card.");
const QString destinationOnDrive = QStringLiteral("Your destination folder is on the same drive as this card.");

bool sameWholeDisk(const DiskFacts &a, const DiskFacts &b)
{
    // Both disks must be known: two empty optionals compare equal, and would otherwise make
    // unrelated devices look like one disk.
    return a.parentWholeDisk && b.parentWholeDisk && *a.parentWholeDisk == *b.parentWholeDisk;
}

} // namespace

QString standardized(const QString &path)
{
    QString result = QDir::cleanPath(path);
    // Stops at one character, so "/" stays itself.
    while (result.size() >= 2 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

bool isPartitionName(const QString &deviceName)
{
    // Anchored to the very end: "$" alone would also accept a name followed by a line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:sd|hd|vd|xvd)[a-z]+[0-9]+|(?:mmcblk|loop|nbd)[0-9]+p[0-9]+|nvme[0-9]+n[0-9]+p[0-9]+")));
    // "sdb1" and "mmcblk0p1" match; the whole disks "sdb" and "mmcblk0" do not.
    return pattern.match(deviceName).hasMatch();
}

bool isRemovableMediaMount(const QString &mountPoint)
{
    return mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"));
}

std::optional<QString> refusal(const DiskFacts &card, const QString &expectedMountPoint,
                               const std::optional<DiskFacts> &boot, const std::optional<DiskFacts> &destination,
                               const std::optional<QString> &destinationPath)
{
    // A card with no mount point and one with an empty mount point are refused alike.
    const QString mountPoint = card.mountPoint.value_or(QString());
    if (mountPoint.isEmpty())
        return locationChanged;
    if (standardized(mountPoint) != standardized(expectedMountPoint))
        return locationChanged;
    if (mountPoint == u"/" || !isRemovableMediaMount(mountPoint))
        return onlyMemoryCards;
    if (!isPartitionName(card.deviceIdentifier))
        return onlyMemoryCards;
    // Another partition of the startup disk counts as well. Without boot facts this test is
    // skipped.
    if (boot && (boot->deviceIdentifier == card.deviceIdentifier || sameWholeDisk(*boot, card)))
        return startupDisk;
    if (card.isOSInternal)
        return partOfComputer;
    // Removable media passes even when marked internal, as a built-in reader may be. Anything else
    // must be ejectable or external, and not internal.
    if (!card.isRemovable) {
        if (!card.isEjectable && !card.isRemovableOrExternal)
            return onlyRemovable;
        if (card.isInternal)
            return partOfComputer;
    }
    if (destinationPath) {
        // The slash added to both sides lets the mount point itself match, but keeps
        // "/media/u/CARD2" from counting as inside "/media/u/CARD".
        const QString destinationFolder = standardized(*destinationPath) + u'/';
        if (destinationFolder.startsWith(standardized(mountPoint) + u'/'))
            return destinationOnCard;
    }
    // Compares devices as well, which catches a destination on the card reached through another
    // path, or on a neighbouring partition.
    if (destination) {
        if (destination->deviceIdentifier == card.deviceIdentifier)
            return destinationOnCard;
        if (sameWholeDisk(*destination, card))
            return destinationOnDrive;
    }
    return std::nullopt;
}

} // namespace FormatGuard
