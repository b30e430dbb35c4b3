#include "app/cards/CardGiveBack.h"

#include "engine/DiskEraser.h"
#include "platform/BusyPatience.h"
#include "platform/Log.h"
#include "platform/UDisksClient.h"

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

QString uuidOf(const UDisksClient &udisks, const QString &block)
{
    const Expected<QVariant> uuid = udisks.property(block, blockInterface, QStringLiteral("IdUUID"));
    return uuid ? uuid->toString() : QString();
}

// The block object of the recorded card: its device while that still holds the card's file system, else whichever
// device holds a file system with its UUID now (the card came back under another name).
std::optional<QString> blockOf(const UDisksClient &udisks, const HeldCardRecord &record)
{
    const auto holdsCard = [&](const QString &block) {
        return record.uuid.isEmpty() || uuidOf(udisks, block) == record.uuid;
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

// What the format asked before the kill came to, once the disk service is done with it: the card shows no UUID while
// its old file system is wiped and a new one made, and a new UUID once it is probed. None when stopped first.
std::optional<CardGiveBack::Format> formatOn(const UDisksClient &udisks, const QString &block, const QString &oldUuid,
                                             std::stop_token stop, std::chrono::milliseconds formatWait)
{
    const BusyPatience waiting{formatWait, std::move(stop)};
    const BusyPatience::Clock::time_point since = BusyPatience::Clock::now();
    for (;; waiting.pause()) {
        const QString uuid = uuidOf(udisks, block);
        if (!uuid.isEmpty() && uuid != oldUuid)
            return CardGiveBack::Format::formatted;
        if (waiting.stop.stop_requested())
            return std::nullopt;
        if (waiting.spentSince(since))
            return uuid.isEmpty() ? CardGiveBack::Format::unfinished : CardGiveBack::Format::notFormatted;
    }
}

// Gives back the card found on `block`: mounted as the user had it, or as the eraser leaves it, as the table shows.
CardGiveBack::Result giveBackOn(const UDisksClient &udisks, const DiskEraser &eraser, const HeldCardRecord &record,
                                const QString &block, std::stop_token stop, const MountTable::Reader &mountTable)
{
    HeldCardRecord found = record;
    if (const Expected<QString> device = udisks.deviceOf(block))
        found.device = *device;
    const QList<MountEntry> table = mountTable();
    const HeldCardRecord::Left left = found.look(table);
    if (left == HeldCardRecord::Left::givenBack)
        return {left, {}, found.mountIn(table).value_or(MountEntry{}).mountPoint};
    const QString heldAt =
        left == HeldCardRecord::Left::readOnly ? found.mountIn(table).value_or(MountEntry{}).mountPoint : QString();
    // The erase's own way of giving a card back, on the device the card was found on now.
    const CardLeft tried = eraser.makeWritable(found.device.section(u'/', -1), heldAt, std::move(stop), {});
    if (tried.kind == CardLeft::asTheUserHadIt) {
        qCInfo(Log::app, "Gave back the card held for an erase");
        return {HeldCardRecord::Left::givenBack, {}, tried.mountPoint};
    }
    // Another program may have mounted it meanwhile (an automounter), or unmounted it: the user hears where it is.
    const CardLeft now = CardLeft::now(tried, found.device, mountTable());
    switch (now.kind) {
    case CardLeft::asTheUserHadIt:
        qCInfo(Log::app, "The card held for an erase was mounted writable by another program");
        return {HeldCardRecord::Left::givenBack, {}, now.mountPoint};
    case CardLeft::readOnly:
        // Orvel's own read-only mount is the one it held the card at; any other is another program's.
        if (now.byAnother && now.mountPoint != heldAt)
            return {HeldCardRecord::Left::readOnly, QStringLiteral("another program mounted it read-only"), {}};
        if (now.byAnother)
            return {HeldCardRecord::Left::readOnly, {}, {}};
        return {HeldCardRecord::Left::readOnly, now.busy ? QStringLiteral("another program is using it") : now.why, {}};
    case CardLeft::unmounted: break;
    }
    qCWarning(Log::app, "The card held for an erase wasn't mounted again: %s", qUtf8Printable(now.why));
    return {HeldCardRecord::Left::unmounted, now.why, {}};
}

} // namespace

namespace CardGiveBack {

Result giveBack(const UDisksClient &udisks, const DiskEraser &eraser, const HeldCardRecord &record,
                std::stop_token stop, const MountTable::Reader &mountTable, std::chrono::milliseconds formatWait)
{
    // Asked of the disk service before Orvel was killed: the format went on without it, and the card on the recorded
    // device holds a new file system, or will once the format is over. Mounted before that, it would be mounted with
    // the old file system half wiped.
    if (record.formatAsked)
        if (const Expected<QString> block = udisks.blockForDevice(record.device)) {
            const std::optional<Format> format = formatOn(udisks, *block, record.uuid, stop, formatWait);
            if (!format)
                return {record.look(mountTable()), {}, {}};
            if (*format == Format::unfinished)
                return {HeldCardRecord::Left::unmounted, {}, {}, *format};
            Result result = giveBackOn(udisks, eraser, record, *block, std::move(stop), mountTable);
            result.format = *format;
            return result;
        }
    // Here a card whose format was asked is no longer on its device: pulled, or plugged into another reader. Found
    // elsewhere under the UUID it was held with, it still holds the file system it had; found nowhere, what became of
    // the format can't be told, and the start must still say what became of the card.
    const std::optional<QString> block = blockOf(udisks, record);
    if (!block)
        return {HeldCardRecord::Left::gone, {}, {}, record.formatAsked ? Format::unseen : Format::notAsked};
    Result result = giveBackOn(udisks, eraser, record, *block, std::move(stop), mountTable);
    if (record.formatAsked)
        result.format = Format::notFormatted;
    return result;
}

QString sentence(const QString &name, const Result &result)
{
    const QString quoted = QStringLiteral("“") + name + QStringLiteral("”");
    if (result.left == HeldCardRecord::Left::gone)
        return result.format == Format::unseen
                   ? QStringLiteral("Orvel stopped while ") + quoted
                         + QStringLiteral(" was being formatted, and the card isn’t where it was, so Orvel can’t tell "
                                          "whether the format finished. Check what it holds before you use it.")
                   : QStringLiteral("Orvel stopped while it held ") + quoted
                         + QStringLiteral(", and the card isn’t connected now. Plug it in again to use it.");
    if (result.format == Format::unfinished)
        return quoted + QStringLiteral(" wasn’t formatted to the end, and holds no file system now. Format it in your "
                                       "camera.");
    // What became of the format comes first: it is what the user asked for.
    QString format;
    if (result.format == Format::formatted)
        format = quoted + QStringLiteral(" was formatted.");
    else if (result.format == Format::notFormatted)
        format = quoted + QStringLiteral(" wasn’t formatted.");
    QString left;
    switch (result.left) {
    case HeldCardRecord::Left::readOnly:
        if (result.why.isEmpty())
            left = quoted
                   + QStringLiteral(" was left read-only. Close any program using it, then choose Make Writable.");
        else
            left = quoted + QStringLiteral(" was left read-only because ") + result.why
                   + QStringLiteral(". Close that program, then choose Make Writable.");
        break;
    case HeldCardRecord::Left::unmounted:
        if (result.why.isEmpty())
            left = quoted + QStringLiteral(" was left unmounted. Unplug it and plug it in again to use it.");
        else
            left = quoted + QStringLiteral(" was left unmounted (") + result.why
                   + QStringLiteral("). Unplug it and plug it in again to use it.");
        break;
    case HeldCardRecord::Left::givenBack:
    case HeldCardRecord::Left::gone: // said above
        break;
    }
    if (format.isEmpty() || left.isEmpty())
        return format + left;
    return format + u' ' + left;
}

} // namespace CardGiveBack
