#include "app/cards/CardGiveBack.h"

#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/UDisksClient.h"

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

// The block object of the recorded card: its device while that still holds the card's file system, else whichever
// device holds a file system with its UUID now (the card came back under another name).
std::optional<QString> blockOf(const UDisksClient &udisks, const HeldCardRecord &record)
{
    const auto holdsCard = [&](const QString &block) {
        if (record.uuid.isEmpty())
            return true;
        const Expected<QVariant> uuid = udisks.property(block, blockInterface, QStringLiteral("IdUUID"));
        return uuid && uuid->toString() == record.uuid;
    };
    if (const Expected<QString> block = udisks.blockForDevice(record.device); block && holdsCard(*block))
        return *block;
    if (record.uuid.isEmpty())
        return std::nullopt;
    const Expected<QStringList> blocks = udisks.blockDevices();
    if (!blocks)
        return std::nullopt;
    for (const QString &block : *blocks)
        if (holdsCard(block))
            return block;
    return std::nullopt;
}

} // namespace

namespace CardGiveBack {

Result giveBack(const UDisksClient &udisks, const BusyPatience &patience, const HeldCardRecord &record)
{
    const std::optional<QString> block = blockOf(udisks, record);
    if (!block)
        return {HeldCardRecord::Left::gone, {}, {}};
    HeldCardRecord found = record;
    if (const Expected<QString> device = udisks.deviceOf(*block))
        found.device = *device;
    const HeldCardRecord::Left left = found.look(MountTable::read());
    if (left == HeldCardRecord::Left::givenBack)
        return {left, {}, found.mountIn(MountTable::read()).value_or(MountEntry{}).mountPoint};
    if (left == HeldCardRecord::Left::readOnly) {
        const UnmountResult unmounted = udisks.unmount(*block, patience);
        if (unmounted.kind == UnmountResult::busy)
            return {left, QStringLiteral("another program is using it"), {}};
        if (!unmounted)
            return {left, unmounted.text, {}};
    }
    const Expected<QString> mounted = udisks.mount(*block);
    if (!mounted) {
        qCWarning(Log::app, "The card held for an erase wasn't mounted again: %s", qUtf8Printable(mounted.error()));
        return {HeldCardRecord::Left::unmounted, mounted.error(), {}};
    }
    qCInfo(Log::app, "Gave back the card held for an erase");
    return {HeldCardRecord::Left::givenBack, {}, *mounted};
}

QString sentence(const QString &name, const Result &result)
{
    const QString quoted = QStringLiteral("“") + name + QStringLiteral("”");
    switch (result.left) {
    case HeldCardRecord::Left::readOnly:
        if (result.why.isEmpty())
            return quoted + QStringLiteral(" was left read-only. Close any program using it, then choose Make Writable.");
        return quoted + QStringLiteral(" was left read-only because ") + result.why
               + QStringLiteral(". Close that program, then choose Make Writable.");
    case HeldCardRecord::Left::unmounted:
        if (result.why.isEmpty())
            return quoted + QStringLiteral(" was left unmounted. Unplug it and plug it in again to use it.");
        return quoted + QStringLiteral(" was left unmounted (") + result.why
               + QStringLiteral("). Unplug it and plug it in again to use it.");
    case HeldCardRecord::Left::givenBack:
    case HeldCardRecord::Left::gone:
        break;
    }
    return {};
}

} // namespace CardGiveBack
