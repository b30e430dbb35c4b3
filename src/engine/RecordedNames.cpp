#include "engine/RecordedNames.h"

#include <QDir>

namespace {

QString asFolder(const QString &path)
{
    QString prefix = QDir::cleanPath(path);
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    return prefix;
}

// A recorded path as the name book spells folders. Earlier runs into a destination kept with a trailing slash recorded
// "/x/Footage//Trip/A.JPG": read as it stands, the name would be filed under a folder "/Trip" that no plan asks about,
// and handed to the next card's file once its copy was culled. Only such paths are cleaned; the rest pass untouched.
QString spelledClean(const QString &path)
{
    if (path.contains(QLatin1String("//")) || path.contains(QLatin1String("/./")) || path.contains(QLatin1String("/../")))
        return QDir::cleanPath(path);
    return path;
}

// The name of the copy at `path` below the folder `prefix` (ending in "/"), if it lies below it. Folders are compared
// case-blind, as the name book compares them; a long ledger mostly fails at once.
std::optional<RecordedNames::Name> nameBelow(const QString &prefix, const QString &recorded, const QString &sourceKey)
{
    const QString path = spelledClean(recorded);
    if (!path.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString relative = QDir::cleanPath(path.mid(prefix.size()));
    const qsizetype slash = relative.lastIndexOf(u'/');
    const QString name = relative.mid(slash + 1);
    if (name.isEmpty() || name == u'.' || name == QStringLiteral("..") || relative.startsWith(QStringLiteral("../")))
        return std::nullopt;
    return RecordedNames::Name{slash < 0 ? QString() : relative.left(slash), name, sourceKey};
}

} // namespace

RecordedNames RecordedNames::below(const QString &root, const QList<LedgerEntry> &entries,
                                   const QString &volumeIdentity)
{
    RecordedNames recorded;
    recorded.volumeIdentity = volumeIdentity;
    const QString prefix = asFolder(root);
    for (const LedgerEntry &entry : entries) {
        if (const auto name = nameBelow(prefix, entry.destinationPath, entry.sourceKey))
            recorded.names.append(*name);
    }
    return recorded;
}

RecordedNames RecordedNames::below(const QString &root, const QList<LedgerEntry> &entries,
                                   const QString &volumeIdentity, const CopyPlaces &places)
{
    RecordedNames recorded;
    recorded.volumeIdentity = volumeIdentity;
    const QString prefix = asFolder(root);
    // The root's place, as a copy directly in it would have it.
    const auto inRoot = places.placeOf(QDir::cleanPath(root) + QStringLiteral("/_"));
    const QString placePrefix = inRoot ? asFolder(inRoot->path.chopped(1)) : QString();
    for (const LedgerEntry &entry : entries) {
        auto name = nameBelow(prefix, entry.destinationPath, entry.sourceKey);
        if (!name && inRoot && entry.hasPlace() && entry.copyFileSystem == inRoot->fileSystem)
            name = nameBelow(placePrefix, entry.copyPathInFileSystem, entry.sourceKey);
        if (name)
            recorded.names.append(*name);
    }
    return recorded;
}
