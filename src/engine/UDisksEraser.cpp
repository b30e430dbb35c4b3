#include "engine/UDisksEraser.h"

#include "engine/FormatGuard.h"

EraseResult UDisksEraser::erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                                const QString &expectedMountPoint,
                                const std::function<std::optional<QString>()> &beforeUnmount) const
{
    // Only a partition name ever becomes a device path, so no name can point the erase anywhere else.
    if (!FormatGuard::isPartitionName(device))
        return {EraseResult::notRun, QStringLiteral("%1 isn’t a partition.").arg(device), std::nullopt};
    const auto block = m_udisks.blockForDevice(QStringLiteral("/dev/") + device);
    if (!block)
        return {EraseResult::notRun, block.error(), std::nullopt};

    // The card may have been swapped since its facts were read, or while it was busy: each try to unmount it goes
    // ahead only while this device still backs the mount point the user confirmed.
    const QString expected = FormatGuard::standardized(expectedMountPoint);
    bool moved = false;
    const UnmountResult unmounted = m_udisks.unmount(*block, m_patience, [&]() -> std::optional<QString> {
        bool stillThere = false;
        for (const QString &point : m_udisks.mountPoints(*block))
            stillThere = stillThere || FormatGuard::standardized(point) == expected;
        if (!stillThere) {
            moved = true;
            return QString();
        }
        return beforeUnmount ? beforeUnmount() : std::nullopt;
    });
    switch (unmounted.kind) {
    case UnmountResult::unmounted:
        break;
    case UnmountResult::refused:
        if (moved)
            return {EraseResult::moved, {}, std::nullopt};
        return {EraseResult::refused, unmounted.text, std::nullopt};
    case UnmountResult::busy:
        return {EraseResult::busy, unmounted.text, std::nullopt};
    case UnmountResult::stopped:
        return {EraseResult::stopped, {}, std::nullopt};
    case UnmountResult::failed:
        return {EraseResult::failed, unmounted.text, std::nullopt};
    }
    if (auto formatted = m_udisks.format(*block, fileSystem.udisksType(), name); !formatted)
        return {EraseResult::failed, formatted.error(), std::nullopt};

    // The card is erased either way; a card that does not come back mounted is still a formatted card.
    std::optional<QString> mountPoint;
    if (m_udisks.waitForFilesystem(*block))
        if (auto mounted = m_udisks.mount(*block))
            mountPoint = *mounted;
    return {EraseResult::erased, {}, mountPoint};
}
