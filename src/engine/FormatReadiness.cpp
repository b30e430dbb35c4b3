/*
 * Judges from a card's classified contents whether it may be erased and words the reason when it
 * may not. The constructor takes the counts once; pendingText and copiesOnCardReason then work
 * from those stored values, so a changed inventory needs a new object. The two static re-checks
 * use no stored counts: they go through a fresh inventory by way of obstacle, which picks the
 * first reason, and obstacleSentence, which adds what it means for the card. The two routes differ
 * in order: pendingText puts files not yet offloaded first, the re-checks put missing copies
 * first.
 */
#include "engine/FormatReadiness.h"

#include "engine/FormatGuard.h"

#include <QStringList>

namespace {

qint64 bytes(const QList<Clip> &clips)
{
    qint64 total = 0;
    for (const Clip &clip : clips)
        total += clip.size;
    return total;
}

// `one` is the whole text for a count of 1, while `many` is only the ending, with its leading
// space: 3 and " files not yet offloaded" give "3 files not yet offloaded".
QString counted(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : QString::number(count) + many;
}

} // namespace

FormatReadiness::FormatReadiness(const CardInventory &inventory, const ShortClipSkip &skipped)
{
    // The skip covers companions too, so its clips are keyed separately to tell the short clips
    // from the files that go with them.
    QSet<QString> shortClipIds;
    for (const Clip &clip : skipped.clips)
        shortClipIds.insert(clip.id());
    qint64 shortFiles = 0;
    qint64 shortClips = 0;
    // Only new files are counted, whatever else the skip lists, so notOffloaded can't fall below
    // 0. With 10 new files, 3 of them skipped and 2 of those short clips, notOffloaded is 7,
    // shortSkippedFiles 3 and shortSkippedClips 2.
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
    // Reached only when nothing else is pending, so short clips never hide a more serious reason.
    return counted(shortSkippedClips, QStringLiteral("1 short clip not offloaded"),
                   QStringLiteral(" short clips not offloaded"));
}

namespace {

// The first thing that keeps a card from being erased, as the start of a sentence, and whether those words already
// name the card (the sentence then goes on with "it").
struct Obstacle
{
    // Ends without punctuation, because the consequence added to it brings its own comma and full
    // stop.
    QString words;
    bool namesCard = false;
};

std::optional<Obstacle> obstacle(const CardInventory &inventory, const QString &volumeIdentity,
                                 const QSet<QString> &discarding, const QString &cardName)
{
    // The copies first: a card whose copies are gone is the one erase that loses footage for good.
    if (const qsizetype gone = inventory.missing.size(); gone > 0)
        return Obstacle{gone == 1 ? QStringLiteral("1 copy is no longer at the destination")
                                  : QString::number(gone) + QStringLiteral(" copies are no longer at the destination")};
    if (const qsizetype unread = inventory.unreadable.size(); unread > 0)
        return Obstacle{unread == 1 ? QStringLiteral("1 item on %1 couldn’t be read").arg(cardName)
                                    : QStringLiteral("%1 items on %2 couldn’t be read").arg(QString::number(unread), cardName),
                        true};
    // Named, so that the user knows what to offload, and where the card list may not show it yet.
    QStringList pending;
    // Files are matched by ledger key here, not by id() as in the constructor, so `discarding`
    // must hold keys made with the same volume identity.
    for (const Clip &clip : inventory.newClips)
        if (!discarding.contains(clip.ledgerKey(volumeIdentity)))
            pending.append(clip.relativePath);
    if (pending.size() == 1)
        return Obstacle{QStringLiteral("“%1” isn’t offloaded yet").arg(pending.first())};
    if (pending.size() == 2)
        return Obstacle{QStringLiteral("“%1” and 1 other file aren’t offloaded yet").arg(pending.first())};
    // Both values go into one arg call, so a "%2" inside a file's path is not taken for a
    // placeholder. Three pending files read as the first one and "2 other files".
    if (pending.size() > 2)
        return Obstacle{QStringLiteral("“%1” and %2 other files aren’t offloaded yet")
                            .arg(pending.first(), QString::number(pending.size() - 1))};
    // Missing copies have already returned above, so no files are left at all. Ignored items don't
    // count as files, but new files that are all being discarded do, and such a card passes.
    if (inventory.newClips.isEmpty() && inventory.offloaded.isEmpty())
        return Obstacle{QStringLiteral("Orvel found no files on %1 any more").arg(cardName), true};
    return std::nullopt;
}

// The obstacle's words, then what it means for the card: `consequence` with "%1" for the card or "it".
std::optional<QString> obstacleSentence(const CardInventory &inventory, const QString &volumeIdentity,
                                        const QSet<QString> &discarding, const QString &cardName,
                                        const QString &consequence)
{
    const std::optional<Obstacle> found = obstacle(inventory, volumeIdentity, discarding, cardName);
    if (!found)
        return std::nullopt;
    // Only the consequence goes through arg, so a "%1" in a file or card name within the words
    // stays as it is.
    return found->words + consequence.arg(found->namesCard ? QStringLiteral("it") : cardName);
}

} // namespace

std::optional<QString> FormatReadiness::notReadyReason(const CardInventory &inventory, const QString &volumeIdentity,
                                                       const QSet<QString> &discarding, const QString &cardName)
{
    return obstacleSentence(inventory, volumeIdentity, discarding, cardName, QStringLiteral(", so %1 wasn’t formatted."));
}

std::optional<QString> FormatReadiness::noLongerReadyReason(const CardInventory &inventory,
                                                            const QString &volumeIdentity,
                                                            const QSet<QString> &discarding, const QString &cardName)
{
    return obstacleSentence(inventory, volumeIdentity, discarding, cardName,
                            QStringLiteral(", so %1 isn’t ready to format any more."));
}

namespace {

// `path` is the card's mount point or lies inside it, both standardised.
bool liesOnCard(const QString &path, const QString &mountPoint)
{
    const QString root = FormatGuard::standardized(mountPoint);
    const QString inside = FormatGuard::standardized(path);
    // The "/" after the root keeps a sibling out: "/media/u/CARD2" starts with "/media/u/CARD" but
    // not with "/media/u/CARD/". A root that already ends in "/" gets no second one.
    return inside == root || inside.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

std::optional<QString> FormatReadiness::copiesOnCardReason(const QString &mountPoint, const QString &cardName) const
{
    if (mountPoint.isEmpty() || !copiesFolder || !liesOnCard(*copiesFolder, mountPoint))
        return std::nullopt;
    return QStringLiteral("Orvel’s copies of the files on “%1” are on the card itself, in “%2”, so the card can’t be "
                          "formatted until they’re on another drive.")
        .arg(cardName, FormatGuard::standardized(*copiesFolder));
}
