#include "scanning/LedgerEntry.h"

#include "scanning/FileName.h"

QString LedgerEntry::id() const
{
    return sourceKey + QChar(u'\0') + destinationPath;
}

MediaCategory LedgerEntry::category() const
{
    const QStringView extension = FileName::extension(destinationPath);
    return MediaCategory::classify(extension.isEmpty() ? FileName::extension(sourceRelativePath) : extension);
}

size_t qHash(const LedgerEntry &entry, size_t seed)
{
    return qHashMulti(seed, entry.sourceKey, entry.cardName, entry.sourceRelativePath, entry.destinationPath,
                      entry.size, entry.sha256, entry.offloadedAt.toMSecsSinceEpoch(),
                      entry.copyModifiedMsecs.value_or(0), entry.copyModifiedMsecs.has_value());
}
