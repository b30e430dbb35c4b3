#include "engine/FormatReadiness.h"

namespace {

qint64 bytes(const QList<Clip> &clips)
{
    qint64 total = 0;
    for (const Clip &clip : clips)
        total += clip.size;
    return total;
}

QString counted(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : QString::number(count) + many;
}

} // namespace

FormatReadiness::FormatReadiness(const CardInventory &inventory, const ShortClipSkip &skipped)
{
    QSet<QString> shortClipIds;
    for (const Clip &clip : skipped.clips)
        shortClipIds.insert(clip.id());
    qint64 shortFiles = 0;
    qint64 shortClips = 0;
    for (const Clip &clip : inventory.newClips) {
        if (!skipped.ids.contains(clip.id()))
            continue;
        ++shortFiles;
        if (shortClipIds.contains(clip.id()))
            ++shortClips;
    }
    fileCount = inventory.newClips.size() + inventory.offloaded.size() + inventory.missing.size();
    totalBytes = bytes(inventory.newClips) + bytes(inventory.offloaded) + bytes(inventory.missing);
    verifiedBytes = bytes(inventory.offloaded);
    notOffloaded = inventory.newClips.size() - shortFiles;
    missingCopies = inventory.missing.size();
    copiesFolder = inventory.copiesFolder;
    shortSkippedFiles = shortFiles;
    shortSkippedClips = shortClips;
    ignoredItems = inventory.ignored.size();
    unreadableItems = inventory.unreadable.size();
}

std::optional<QString> FormatReadiness::pendingText() const
{
    if (fileCount == 0)
        return std::nullopt;
    if (notOffloaded + missingCopies == 0 && shortSkippedFiles == 0 && unreadableItems == 0)
        return std::nullopt;
    if (notOffloaded > 0)
        return counted(notOffloaded, QStringLiteral("1 file not yet offloaded"),
                       QStringLiteral(" files not yet offloaded"));
    if (missingCopies > 0)
        return counted(missingCopies, QStringLiteral("1 copy missing at the destination"),
                       QStringLiteral(" copies missing at the destination"));
    if (unreadableItems > 0)
        return counted(unreadableItems, QStringLiteral("1 item couldn’t be read"),
                       QStringLiteral(" items couldn’t be read"));
    return counted(shortSkippedClips, QStringLiteral("1 short clip not offloaded"),
                   QStringLiteral(" short clips not offloaded"));
}

bool FormatReadiness::stillReady(const CardInventory &inventory, const QString &volumeIdentity,
                                 const QSet<QString> &discarding)
{
    if (!inventory.missing.isEmpty() || !inventory.unreadable.isEmpty())
        return false;
    if (inventory.newClips.isEmpty() && inventory.offloaded.isEmpty())
        return false;
    for (const Clip &clip : inventory.newClips)
        if (!discarding.contains(clip.ledgerKey(volumeIdentity)))
            return false;
    return true;
}
