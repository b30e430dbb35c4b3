/*
 * Traces a mount point through its device node and block to the whole disk and drive, then works
 * on every block found to share them. The mount table is read anew on each call. An error stops
 * the sequence where it is, so file systems unmounted before it stay unmounted.
 */
#include "app/cards/UDisksCardEjector.h"

#include "platform/MountTable.h"

namespace {

const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString loopInterface = QStringLiteral("org.freedesktop.UDisks2.Loop");

// UDisks2 gives "/" as the drive of a block that has none, such as a loop device.
bool hasDrive(const QString &drive)
{
    return !drive.isEmpty() && drive != QLatin1String("/");
}

} // namespace

Expected<QStringList> UDisksCardEjector::siblings(const QString &block, const QString &drive,
                                                  const QString &disk) const
{
    auto all = m_udisks.blockDevices();
    if (!all)
        return Failure{all.error()};
    QStringList found;
    for (const QString &candidate : std::as_const(*all)) {
        bool same = candidate == block;
        if (!same && hasDrive(drive)) {
            const auto candidateDrive = m_udisks.driveOf(candidate);
            same = candidateDrive && *candidateDrive == drive;
        }
        // With no drive to compare, the whole disk decides: two partitions of one loop device
        // match, while a second loop device, also without a drive, does not.
        if (!same && !hasDrive(drive))
            same = m_udisks.wholeDisk(candidate) == disk;
        if (same)
            found << candidate;
    }
    return Expected{found};
}

Expected<void> UDisksCardEjector::eject(const QString &mountPoint) const
{
    const QList<MountEntry> table = MountTable::read();
    // Searched from the end because a later mount at the same point covers the earlier one.
    const auto entry = std::find_if(table.crbegin(), table.crend(),
                                    [&](const MountEntry &e) { return e.mountPoint == mountPoint; });
    if (entry == table.crend())
        return Failure{QStringLiteral("It isn’t mounted any more.")};
    // A network share or tmpfs has no device node as its source and ends here.
    if (!entry->source.startsWith(QLatin1String("/dev/")))
        return Failure{QStringLiteral("It isn’t a disk that can be ejected.")};
    const auto block = m_udisks.blockForDevice(entry->source);
    if (!block)
        return Failure{block.error()};
    const QString disk = m_udisks.wholeDisk(*block);
    const auto drive = m_udisks.driveOf(*block);
    if (!drive)
        return Failure{drive.error()};

    // A card with two mounted partitions needs both released, not just the one at mountPoint,
    // before its drive can go.
    const auto blocks = siblings(*block, *drive, disk);
    if (!blocks)
        return Failure{blocks.error()};
    for (const QString &each : *blocks) {
        if (m_udisks.mountPoints(each).isEmpty())
            continue;
        if (const UnmountResult unmounted = m_udisks.unmount(each, m_patience); !unmounted) {
            // UDisks2's "target is busy" tells the user neither who nor what to do.
            if (unmounted.kind == UnmountResult::busy)
                return Failure{QStringLiteral("Another program is using it. Close it and try again.")};
            return Failure{unmounted.text};
        }
    }

    // Without a BackingFile the block is no loop device, and having been unmounted is enough for
    // success.
    if (!hasDrive(*drive)) {
        // A card image: detaching the loop device is its eject.
        if (m_udisks.property(disk, loopInterface, QStringLiteral("BackingFile")))
            if (auto deleted = m_udisks.loopDelete(disk); !deleted)
                return Failure{deleted.error()};
        return {};
    }
    const auto ejectable = m_udisks.property(*drive, driveInterface, QStringLiteral("Ejectable"));
    const auto canPowerOff = m_udisks.property(*drive, driveInterface, QStringLiteral("CanPowerOff"));
    if (ejectable && ejectable->toBool()) {
        auto ejected = m_udisks.eject(*drive);
        // A failed eject is final only when the drive can't power off; with both abilities, the
        // result of powerOff is returned instead.
        if (ejected || !(canPowerOff && canPowerOff->toBool()))
            return ejected;
    }
    if (canPowerOff && canPowerOff->toBool())
        return m_udisks.powerOff(*drive);
    // Unmounted is as far as this drive goes: it can be pulled out safely now.
    return {};
}
