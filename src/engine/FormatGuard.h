#pragma once

#include "platform/DiskFacts.h"

#include <QString>

#include <optional>

// The checks that stand between a confirmed format and the erase. Erasing is the one destructive thing Orvel does,
// so it may only reach a removable card's partition, mounted where the user saw it, that holds neither the startup
// system nor the destination.
namespace FormatGuard {

// The text of the first check that fails, in a fixed order, or none when the card may be erased.
std::optional<QString> refusal(const DiskFacts &card, const QString &expectedMountPoint,
                               const std::optional<DiskFacts> &boot, const std::optional<DiskFacts> &destination,
                               const std::optional<QString> &destinationPath);

// A path with repeated separators, "." and ".." resolved and no trailing "/" ("/" stays "/").
QString standardized(const QString &path);

// A kernel name of a partition on a card reader, a USB drive, an SD slot or a disk image ("sdb1", "mmcblk0p1",
// "loop3p1"), never a whole disk or a mapped device. Also the only device names an erase is ever sent to.
bool isPartitionName(const QString &deviceName);

// Where removable media are mounted: below "/media/" or "/run/media/".
bool isRemovableMediaMount(const QString &mountPoint);

} // namespace FormatGuard
