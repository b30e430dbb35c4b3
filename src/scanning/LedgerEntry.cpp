/*
 * Derives an entry's keys, media category, equality and hash from its fields. Equality and the
 * hash must cover the same fields, or equal entries could land apart in a hash table.
 */
#include "scanning/LedgerEntry.h"

#include "scanning/FileName.h"

QString LedgerEntry::id() const
{
    // The separator keeps apart pairs that plain joining would merge, such as "a" with "bc" and
    // "ab" with "c".
    return sourceKey + QChar(u'\0') + destinationPath;
}

MediaCategory LedgerEntry::category() const
{
    const QStringView extension = FileName::extension(destinationPath);
    return MediaCategory::classify(extension.isEmpty() ? FileName::extension(sourceRelativePath) : extension);
}

QString LedgerEntry::placeKey() const
{
    // Two unknown places both give an empty key, so equal keys mean one place only when they are
    // not empty.
    if (!hasPlace())
        return QString();
    return copyFileSystem + QChar(u'\0') + copyPathInFileSystem;
}

bool operator==(const LedgerEntry &a, const LedgerEntry &b)
{
    return a.sourceKey == b.sourceKey && a.cardName == b.cardName && a.sourceRelativePath == b.sourceRelativePath
        && a.destinationPath == b.destinationPath && a.size == b.size && a.sha256 == b.sha256
        && a.offloadedAt == b.offloadedAt && a.copyModifiedMsecs == b.copyModifiedMsecs
        && a.copyFileSystem == b.copyFileSystem && a.copyPathInFileSystem == b.copyPathInFileSystem
        && a.copyPlaceTakenLater == b.copyPlaceTakenLater && a.copyFoundWanting == b.copyFoundWanting
        && a.wantingBecause == b.wantingBecause;
}

size_t qHash(const LedgerEntry &entry, size_t seed)
{
    // Hashing whether a time is there as well as its value tells a missing time from a time of 0.
    return qHashMulti(seed, entry.sourceKey, entry.cardName, entry.sourceRelativePath, entry.destinationPath,
                      entry.size, entry.sha256, entry.offloadedAt.toMSecsSinceEpoch(),
                      entry.copyModifiedMsecs.value_or(0), entry.copyModifiedMsecs.has_value(), entry.copyFileSystem, entry.copyPathInFileSystem,
                      entry.copyPlaceTakenLater, entry.copyFoundWanting, int(entry.wantingBecause));
}
