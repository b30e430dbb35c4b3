#include "engine/UDisksEraser.h"

#include "engine/FormatGuard.h"
#include "platform/Log.h"

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

} // namespace

bool UDisksEraser::mountedElsewhere(const QString &block, const QString &only) const
{
    const QString expected = FormatGuard::standardized(only);
    for (const QString &point : m_udisks.mountPoints(block))
        if (FormatGuard::standardized(point) != expected)
            return true;
    // A file system that cannot be told apart from others holds nothing to compare by.
    const auto uuid = m_udisks.property(block, blockInterface, QStringLiteral("IdUUID"));
    if (!uuid || uuid->toString().isEmpty())
        return false;
    const Expected<QStringList> blocks = m_udisks.blockDevices();
    // Unknown: the card is not held still on a guess.
    if (!blocks)
        return true;
    for (const QString &other : *blocks) {
        if (other == block)
            continue;
        const auto otherUuid = m_udisks.property(other, blockInterface, QStringLiteral("IdUUID"));
        if (otherUuid && otherUuid->toString() == uuid->toString() && !m_udisks.mountPoints(other).isEmpty())
            return true;
    }
    return false;
}

UnmountResult UDisksEraser::unmountFrom(const QString &block, const QString &expected, const BusyPatience &patience,
                                        bool &moved, bool &elsewhere,
                                        const std::function<std::optional<QString>()> &look) const
{
    const QString point = FormatGuard::standardized(expected);
    return m_udisks.unmount(block, patience, [&]() -> std::optional<QString> {
        bool stillThere = false;
        for (const QString &mounted : m_udisks.mountPoints(block))
            stillThere = stillThere || FormatGuard::standardized(mounted) == point;
        if (!stillThere) {
            moved = true;
            return QString();
        }
        // Another mount of the card's file system would go on writing to it while the held one is read.
        if (mountedElsewhere(block, expected)) {
            elsewhere = true;
            return QString();
        }
        return look ? look() : std::nullopt;
    });
}

void UDisksEraser::giveBack(const QString &block, const QString &heldAt) const
{
    // Only the read-only mount Orvel made is taken away; a card that went meanwhile is not followed.
    const QString point = FormatGuard::standardized(heldAt);
    const UnmountResult unmounted = m_udisks.unmount(block, m_patience, [&]() -> std::optional<QString> {
        for (const QString &mounted : m_udisks.mountPoints(block))
            if (FormatGuard::standardized(mounted) == point)
                return std::nullopt;
        return QString();
    });
    if (!unmounted) {
        qCWarning(Log::app, "The card held for its check stays read-only: %s", qUtf8Printable(unmounted.text));
        return;
    }
    if (auto mounted = m_udisks.mount(block); !mounted)
        qCWarning(Log::app, "The card held for its check wasn't mounted again: %s", qUtf8Printable(mounted.error()));
    else // Not always where it was: another card of its label may have taken that mount point meanwhile.
        qCInfo(Log::app, "The card held for its check is mounted again at %s", qUtf8Printable(Log::redacted(*mounted)));
}

EraseResult UDisksEraser::erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                                const QString &expectedMountPoint, const EraseChecks &checks) const
{
    // Only a partition name ever becomes a device path, so no name can point the erase anywhere else.
    if (!FormatGuard::isPartitionName(device))
        return {EraseResult::notRun, QStringLiteral("%1 isn’t a partition.").arg(device), std::nullopt};
    const auto block = m_udisks.blockForDevice(QStringLiteral("/dev/") + device);
    if (!block)
        return {EraseResult::notRun, block.error(), std::nullopt};

    // The card may have been swapped since its facts were read, or while it was busy: each try to unmount it goes
    // ahead only while this device still backs the mount point the user confirmed, and nothing else mounts its file
    // system.
    const auto ended = [](const UnmountResult &unmounted, bool moved, bool elsewhere) -> std::optional<EraseResult> {
        switch (unmounted.kind) {
        case UnmountResult::unmounted: return std::nullopt;
        case UnmountResult::refused:
            if (moved)
                return EraseResult{EraseResult::moved, {}, std::nullopt};
            if (elsewhere)
                return EraseResult{EraseResult::busy, {}, std::nullopt};
            return EraseResult{EraseResult::refused, unmounted.text, std::nullopt};
        case UnmountResult::busy: return EraseResult{EraseResult::busy, unmounted.text, std::nullopt};
        case UnmountResult::stopped: return EraseResult{EraseResult::stopped, {}, std::nullopt};
        case UnmountResult::failed: return EraseResult{EraseResult::failed, unmounted.text, std::nullopt};
        }
        return EraseResult{EraseResult::failed, unmounted.text, std::nullopt};
    };
    // Both unmounts wait for a busy card alike: the caller hears of each busy answer, and its stop ends the asking as
    // the quit does. Giving the card back never follows the caller's stop: the card is left as the user had it.
    std::stop_source stopping;
    const auto relay = [&stopping] { stopping.request_stop(); };
    const std::stop_callback quitting(m_patience.stop, relay);
    const std::stop_callback stoppedByCaller(checks.stop, relay);
    BusyPatience patience = m_patience;
    patience.stop = stopping.get_token();
    patience.toldBusy = [&] {
        if (m_patience.toldBusy)
            m_patience.toldBusy();
        if (checks.busy)
            checks.busy();
    };
    bool moved = false;
    bool elsewhere = false;
    const UnmountResult unmountedFromUser = unmountFrom(*block, expectedMountPoint, patience, moved, elsewhere, {});
    if (auto end = ended(unmountedFromUser, moved, elsewhere))
        return *end;

    // Held still from here to the erase: mounted read-only, nothing the check reads can change under it, however a
    // write would come (a program, a file system that numbers its files afresh, a time set back).
    const Expected<QString> held = m_udisks.mount(*block, QStringLiteral("ro"));
    if (!held) {
        if (auto mounted = m_udisks.mount(*block); !mounted)
            qCWarning(Log::app, "The card wasn't mounted again: %s", qUtf8Printable(mounted.error()));
        return {EraseResult::notHeld, held.error(), std::nullopt};
    }
    if (mountedElsewhere(*block, *held)) {
        giveBack(*block, *held);
        return {EraseResult::busy, {}, std::nullopt};
    }
    if (checks.whileHeld)
        if (std::optional<QString> why = checks.whileHeld(*held)) {
            giveBack(*block, *held);
            return {EraseResult::refused, *why, std::nullopt};
        }

    const UnmountResult unmounted = unmountFrom(*block, *held, patience, moved, elsewhere, checks.beforeErase);
    if (auto end = ended(unmounted, moved, elsewhere)) {
        if (!moved && unmounted.kind != UnmountResult::failed)
            giveBack(*block, *held);
        return *end;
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
