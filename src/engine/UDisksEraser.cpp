#include "engine/UDisksEraser.h"

#include "engine/FormatGuard.h"
#include "platform/Log.h"

#include <algorithm>
#include <functional>
#include <stop_token>

#include <sys/sysmacros.h>

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

// The eraser's patience with a busy card, ended also by the caller's stop, and telling the caller of each busy answer
// beside whoever the eraser's own patience tells.
class CallersPatience
{
public:
    CallersPatience(const BusyPatience &own, const std::stop_token &callers, std::function<void()> busy)
        : m_quitting(own.stop, Relay{m_stopping}), m_stoppedByCaller(callers, Relay{m_stopping}), m_patience(own)
    {
        m_patience.stop = m_stopping.get_token();
        m_patience.toldBusy = [told = own.toldBusy, busy = std::move(busy)] {
            if (told)
                told();
            if (busy)
                busy();
        };
    }

    const BusyPatience &patience() const { return m_patience; }
    bool stopped() const { return m_stopping.stop_requested(); }

private:
    struct Relay
    {
        std::stop_source to;
        void operator()() { to.request_stop(); }
    };
    std::stop_source m_stopping;
    std::stop_callback<Relay> m_quitting;
    std::stop_callback<Relay> m_stoppedByCaller;
    BusyPatience m_patience;
};

} // namespace

UDisksEraser::Elsewhere UDisksEraser::mountedElsewhere(const QString &block, const QString &only) const
{
    const QString expected = FormatGuard::standardized(only);
    for (const QString &point : m_udisks.mountPoints(block))
        if (FormatGuard::standardized(point) != expected)
            return Elsewhere::anotherMount;
    // A file system that cannot be told apart from others holds nothing to compare by.
    const auto uuid = m_udisks.property(block, blockInterface, QStringLiteral("IdUUID"));
    if (!uuid || uuid->toString().isEmpty())
        return Elsewhere::nowhere;
    const Expected<QStringList> blocks = m_udisks.blockDevices();
    // Unknown: the card is not held still on a guess.
    if (!blocks)
        return Elsewhere::anotherMount;
    for (const QString &other : *blocks) {
        if (other == block)
            continue;
        const auto otherUuid = m_udisks.property(other, blockInterface, QStringLiteral("IdUUID"));
        if (otherUuid && otherUuid->toString() == uuid->toString() && !m_udisks.mountPoints(other).isEmpty())
            return Elsewhere::anotherDevice;
    }
    return Elsewhere::nowhere;
}

bool UDisksEraser::isConfirmed(const QString &block, const CardIdentity &card) const
{
    if (!card.device)
        return false;
    const auto number = m_udisks.property(block, blockInterface, QStringLiteral("DeviceNumber"));
    const auto uuid = m_udisks.property(block, blockInterface, QStringLiteral("IdUUID"));
    bool read = false;
    const auto device = dev_t(number ? number->toULongLong(&read) : 0);
    if (!read || !uuid)
        return false;
    return QStringLiteral("%1:%2").arg(major(device)).arg(minor(device)) == *card.device
           && uuid->toString() == card.uuid.value_or(QString());
}

UnmountResult UDisksEraser::unmountFrom(const QString &block, const QString &expected, const BusyPatience &patience,
                                        bool &moved, Elsewhere &elsewhere,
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
        elsewhere = mountedElsewhere(block, expected);
        if (elsewhere != Elsewhere::nowhere)
            return QString();
        return look ? look() : std::nullopt;
    });
}

BusyPatience UDisksEraser::givingBack() const
{
    if (!m_patience.stop.stop_requested())
        return m_patience;
    BusyPatience once = m_patience;
    once.length = std::chrono::milliseconds(0);
    once.stop = {};
    return once;
}

CardLeft UDisksEraser::mountAgain(const QString &block) const
{
    const Expected<QString> mounted = m_udisks.mount(block);
    if (!mounted) {
        qCWarning(Log::app, "The card wasn't mounted again: %s", qUtf8Printable(mounted.error()));
        return {CardLeft::unmounted, {}, false, mounted.error()};
    }
    // Not always where it was: another card of its label may have taken that mount point meanwhile.
    qCInfo(Log::app, "The card is mounted again at %s", qUtf8Printable(Log::redacted(*mounted)));
    return {CardLeft::asTheUserHadIt, *mounted, false, {}};
}

CardLeft UDisksEraser::giveBack(const QString &block, const QString &heldAt, const BusyPatience &patience) const
{
    // Only the read-only mount Orvel made is taken away; a card that went meanwhile is not followed.
    const QString point = FormatGuard::standardized(heldAt);
    const UnmountResult unmounted = m_udisks.unmount(block, patience, [&]() -> std::optional<QString> {
        for (const QString &mounted : m_udisks.mountPoints(block))
            if (FormatGuard::standardized(mounted) == point)
                return std::nullopt;
        return QString();
    });
    switch (unmounted.kind) {
    case UnmountResult::unmounted: return mountAgain(block);
    case UnmountResult::refused: return {};
    case UnmountResult::busy:
    case UnmountResult::stopped:
    case UnmountResult::failed: break;
    }
    qCWarning(Log::app, "The card held for its check stays read-only at %s: %s", qUtf8Printable(heldAt),
              qUtf8Printable(unmounted.text));
    return {CardLeft::readOnly, heldAt, unmounted.kind == UnmountResult::busy, unmounted.text};
}

CardLeft UDisksEraser::makeWritable(const QString &device, const QString &heldAt, std::stop_token stop,
                                    std::function<void()> busy) const
{
    const CardLeft unchanged{heldAt.isEmpty() ? CardLeft::unmounted : CardLeft::readOnly, heldAt, false, {}};
    if (!FormatGuard::isPartitionName(device))
        return unchanged;
    const auto block = m_udisks.blockForDevice(QStringLiteral("/dev/") + device);
    if (!block) {
        CardLeft left = unchanged;
        left.why = block.error();
        return left;
    }
    const QStringList points = m_udisks.mountPoints(*block);
    if (points.isEmpty())
        return mountAgain(*block);
    const QString held = FormatGuard::standardized(heldAt);
    if (heldAt.isEmpty()
        || std::none_of(points.begin(), points.end(),
                        [&held](const QString &point) { return FormatGuard::standardized(point) == held; }))
        return {CardLeft::asTheUserHadIt, points.first(), false, {}};
    const CallersPatience patience(m_patience, stop, std::move(busy));
    return giveBack(*block, heldAt, patience.patience());
}

EraseResult UDisksEraser::elsewhereEnd(Elsewhere elsewhere)
{
    return {elsewhere == Elsewhere::anotherDevice ? EraseResult::twin : EraseResult::busy, {}, std::nullopt};
}

std::optional<EraseResult> UDisksEraser::endOf(const UnmountResult &unmounted, bool moved, Elsewhere elsewhere)
{
    switch (unmounted.kind) {
    case UnmountResult::unmounted: return std::nullopt;
    case UnmountResult::refused:
        if (moved)
            return EraseResult{EraseResult::moved, {}, std::nullopt};
        if (elsewhere != Elsewhere::nowhere)
            return elsewhereEnd(elsewhere);
        return EraseResult{EraseResult::refused, unmounted.text, std::nullopt};
    case UnmountResult::busy: return EraseResult{EraseResult::busy, unmounted.text, std::nullopt};
    case UnmountResult::stopped: return EraseResult{EraseResult::stopped, {}, std::nullopt};
    case UnmountResult::failed: return EraseResult{EraseResult::failed, unmounted.text, std::nullopt};
    }
    return EraseResult{EraseResult::failed, unmounted.text, std::nullopt};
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

    // Where a card given back is mounted now is the user's to find: the result says only what is not as they had it.
    const auto leftAs = [](EraseResult result, CardLeft left) {
        if (left.kind != CardLeft::asTheUserHadIt)
            result.left = std::move(left);
        return result;
    };
    // Both unmounts wait for a busy card alike: the caller hears of each busy answer, and its stop ends the asking as
    // the quit does. Giving the card back never follows the caller's stop: the card is left as the user had it.
    const CallersPatience asking(m_patience, checks.stop, checks.busy);
    const BusyPatience &patience = asking.patience();
    bool moved = false;
    Elsewhere elsewhere = Elsewhere::nowhere;
    // Another card of its label may have taken the confirmed card's mount point since the user said yes (the card
    // pulled, the other mounted in its place), or taken its place in the reader while it was held: whatever is there
    // is left as it is, and none of its bytes are compared with the confirmed card's copies.
    bool another = false;
    const auto confirmedFirst = [&](std::function<std::optional<QString>()> look) {
        return [&, look = std::move(look)]() -> std::optional<QString> {
            if (!isConfirmed(*block, checks.confirmed)) {
                another = true;
                return QString();
            }
            return look ? look() : std::nullopt;
        };
    };
    const EraseResult anotherCard{EraseResult::anotherCard, {}, std::nullopt};
    const UnmountResult unmountedFromUser =
        unmountFrom(*block, expectedMountPoint, patience, moved, elsewhere, confirmedFirst({}));
    if (another)
        return anotherCard;
    if (auto end = endOf(unmountedFromUser, moved, elsewhere))
        return *end;
    // A try to unmount takes seconds on a loaded machine, and a stop that came while it was under way is followed
    // once it is done: the card goes back to the user.
    if (asking.stopped())
        return leftAs({EraseResult::stopped, {}, std::nullopt}, mountAgain(*block));

    // Held still from here to the erase: mounted read-only, nothing the check reads can change under it, however a
    // write would come (a program, a file system that numbers its files afresh, a time set back).
    const Expected<QString> held = m_udisks.mount(*block, QStringLiteral("ro"));
    if (!held)
        return leftAs({EraseResult::notHeld, held.error(), std::nullopt}, mountAgain(*block));
    // Swapped between the unmount and this mount, the card held is another: it is not read, and goes back writable as
    // an inserted card would be.
    if (!isConfirmed(*block, checks.confirmed)) {
        (void)giveBack(*block, *held, givingBack());
        return anotherCard;
    }
    if (const Elsewhere other = mountedElsewhere(*block, *held); other != Elsewhere::nowhere)
        return leftAs(elsewhereEnd(other), giveBack(*block, *held, givingBack()));
    if (checks.whileHeld) {
        const std::optional<QString> why = checks.whileHeld(*held);
        // Pulled while it was compared, and another card put in its reader and mounted where it was held: what the
        // check read may be that card's, and says nothing of the confirmed card or its copies.
        if (!isConfirmed(*block, checks.confirmed))
            return anotherCard;
        if (why)
            return leftAs({EraseResult::refused, *why, std::nullopt}, giveBack(*block, *held, givingBack()));
    }

    const UnmountResult unmounted =
        unmountFrom(*block, *held, patience, moved, elsewhere, confirmedFirst(checks.beforeErase));
    // The held card went, and another is in its device: nothing of the confirmed card is left to give back.
    if (another)
        return anotherCard;
    if (auto end = endOf(unmounted, moved, elsewhere)) {
        if (moved)
            return *end;
        if (unmounted.kind == UnmountResult::failed)
            return leftAs(*end, {CardLeft::readOnly, *held, false, unmounted.text});
        return leftAs(*end, giveBack(*block, *held, givingBack()));
    }
    // Unmounted, the card may be pulled and another put in its reader under the same device.
    if (!isConfirmed(*block, checks.confirmed))
        return anotherCard;
    // Read right before the format is asked, whatever the unmount took: until then a stop erases nothing.
    if (asking.stopped() || (checks.goAhead && !checks.goAhead()))
        return leftAs({EraseResult::stopped, {}, std::nullopt}, mountAgain(*block));
    // The go-ahead keeps its record on disk first, which a loaded machine may take its time over: the card is looked
    // at once more after it, so that no card put in the reader meanwhile is formatted.
    if (!isConfirmed(*block, checks.confirmed))
        return anotherCard;
    if (auto formatted = m_udisks.format(*block, fileSystem.udisksType(), name); !formatted)
        return {EraseResult::failed, formatted.error(), std::nullopt};

    // The card is erased either way; a card that does not come back mounted is still a formatted card.
    std::optional<QString> mountPoint;
    if (m_udisks.waitForFilesystem(*block))
        if (auto mounted = m_udisks.mount(*block))
            mountPoint = *mounted;
    return {EraseResult::erased, {}, mountPoint};
}
