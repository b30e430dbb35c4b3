#include "app/cards/CardGiveBack.h"

#include "engine/DiskEraser.h"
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

Result giveBack(const UDisksClient &udisks, const DiskEraser &eraser, const HeldCardRecord &record,
                std::stop_token stop)
{
    const std::optional<QString> block = blockOf(udisks, record);
    if (!block)
        return {HeldCardRecord::Left::gone, {}, {}};
    HeldCardRecord found = record;
    if (const Expected<QString> device = udisks.deviceOf(*block))
        found.device = *device;
    const QList<MountEntry> table = MountTable::read();
    const HeldCardRecord::Left left = found.look(table);
    const QString mountPoint = found.mountIn(table).value_or(MountEntry{}).mountPoint;
    if (left == HeldCardRecord::Left::givenBack)
        return {left, {}, mountPoint};
    // The erase's own way of giving a card back, on the device the card was found on now.
    const CardLeft now = eraser.makeWritable(found.device.section(u'/', -1),
                                             left == HeldCardRecord::Left::readOnly ? mountPoint : QString(), std::move(stop),
                                             {});
    switch (now.kind) {
    case CardLeft::asTheUserHadIt:
        qCInfo(Log::app, "Gave back the card held for an erase");
        return {HeldCardRecord::Left::givenBack, {}, now.mountPoint};
    case CardLeft::readOnly:
        return {HeldCardRecord::Left::readOnly, now.busy ? QStringLiteral("another program is using it") : now.why, {}};
    case CardLeft::unmounted: break;
    }
    qCWarning(Log::app, "The card held for an erase wasn't mounted again: %s", qUtf8Printable(now.why));
    return {HeldCardRecord::Left::unmounted, now.why, {}};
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
