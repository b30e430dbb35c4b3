#include "engine/StillReadyCheck.h"

#include "engine/FormatReadiness.h"
#include "scanning/ClipScanner.h"
#include "scanning/MediaCategory.h"

StillReadyCheck StillReadyCheck::atConfirmation(const CardVolume &card, const FileRules &rules,
                                                const QHash<QString, LedgerEntry> &entries,
                                                const CardInventory &inventory, const ShortClipSkip &skip)
{
    StillReadyCheck check;
    check.volumePath = card.url;
    check.volumeIdentity = card.volumeIdentity();
    check.cardName = card.name;
    check.rules = rules;
    check.entries = entries;
    check.discarding = discardedKeys(inventory, skip, check.volumeIdentity);
    return check;
}

QSet<QString> StillReadyCheck::discardedKeys(const CardInventory &inventory, const ShortClipSkip &skip,
                                             const QString &volumeIdentity)
{
    QSet<QString> keys;
    for (const Clip &clip : inventory.newClips)
        if (skip.ids.contains(clip.id()))
            keys.insert(clip.ledgerKey(volumeIdentity));
    return keys;
}

CardInventory StillReadyCheck::freshInventory(const QString &volumePath, const QString &volumeIdentity,
                                              const FileRules &rules, const QHash<QString, LedgerEntry> &entries,
                                              const CopyLook::Reader &look)
{
    const QList<MediaCategory> &all = MediaCategory::allCases();
    const ClipScanner::Result scan =
        ClipScanner::scanReport(volumePath, QSet<MediaCategory>(all.begin(), all.end()), rules);
    CardInventory inventory = CardInventory::classify(scan.clips, volumeIdentity, entries, look);
    inventory.ignored = scan.ignored;
    inventory.unreadable = scan.unreadable;
    return inventory;
}

std::optional<QString> StillReadyCheck::operator()() const
{
    const CardInventory inventory = freshInventory(volumePath, volumeIdentity, rules, entries, look);
    return FormatReadiness::notReadyReason(inventory, volumeIdentity, discarding, cardName);
}
