#include "scanning/CopyPlaces.h"

#include "platform/UdevDatabase.h"
#include "scanning/CopyLook.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isBeneath(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    return path == folder || path.startsWith(folder + u'/');
}

// `path` below `folder`, without a leading "/"; empty for the folder itself.
QString below(const QString &path, const QString &folder)
{
    if (path == folder)
        return {};
    return path.mid(folder == QLatin1String("/") ? 1 : folder.size() + 1);
}

QString joined(const QString &folder, const QString &relative)
{
    if (relative.isEmpty())
        return folder;
    if (folder.endsWith(u'/'))
        return folder + relative;
    return folder + u'/' + relative;
}

} // namespace

CopyPlaces::CopyPlaces(const QList<MountEntry> &mounts, const UuidReader &uuidOf)
{
    m_mounts.reserve(mounts.size());
    for (const MountEntry &entry : mounts) {
        const QString uuid = uuidOf ? uuidOf(entry) : QString();
        const QString fileSystem = uuid.isEmpty() ? QString(QStringLiteral("mount:") + entry.mountPoint)
                                                  : QString(QStringLiteral("uuid:") + uuid);
        m_byFileSystem[fileSystem].append(m_mounts.size());
        m_mounts.append(Mount{fileSystem, entry.root, entry.mountPoint});
    }
}

CopyPlaces CopyPlaces::current()
{
    return CopyPlaces(MountTable::read());
}

QString CopyPlaces::udevUuid(const MountEntry &mount)
{
    if (!mount.source.startsWith(QLatin1String("/dev/")))
        return {};
    return UdevDatabase::blockProperties(mount.source).value(QStringLiteral("ID_FS_UUID"));
}

std::optional<CopyPlaces::Place> CopyPlaces::placeOf(const QString &absolutePath) const
{
    const QString cleaned = QDir::cleanPath(absolutePath);
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    if (!cleaned.startsWith(u'/') || slash < 0 || slash == cleaned.size() - 1)
        return std::nullopt;
    const QString folder = QFileInfo(slash == 0 ? QStringLiteral("/") : cleaned.left(slash)).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    const QString resolved = joined(folder, cleaned.mid(slash + 1));
    // The mount through which the path is reached: the one with the longest mount point above it.
    const Mount *holding = nullptr;
    for (const Mount &mount : m_mounts) {
        if (isBeneath(resolved, mount.mountPoint)
            && (!holding || mount.mountPoint.size() >= holding->mountPoint.size()))
            holding = &mount;
    }
    if (!holding)
        return std::nullopt;
    return Place{holding->fileSystem, QDir::cleanPath(joined(holding->root, below(resolved, holding->mountPoint)))};
}

QString CopyPlaces::whereNow(const LedgerEntry &entry) const
{
    if (entry.placeKey().isEmpty())
        return entry.destinationPath;
    const auto found = m_byFileSystem.constFind(entry.copyFileSystem);
    if (found == m_byFileSystem.constEnd())
        return {};
    // A file system mounted more than once: the mount that shows the most of it.
    const Mount *best = nullptr;
    for (const qsizetype index : *found) {
        const Mount &mount = m_mounts.at(index);
        if (isBeneath(entry.copyPathInFileSystem, mount.root) && (!best || mount.root.size() < best->root.size()))
            best = &mount;
    }
    if (!best)
        return {};
    return joined(best->mountPoint, below(entry.copyPathInFileSystem, best->root));
}

LedgerEntry withPlace(LedgerEntry entry, const CopyPlaces &places)
{
    if (const auto place = places.placeOf(entry.destinationPath)) {
        entry.copyFileSystem = place->fileSystem;
        entry.copyPathInFileSystem = place->path;
    }
    return entry;
}

bool notePlace(LedgerEntry &entry, const CopyPlaces &places)
{
    if (!entry.placeKey().isEmpty() || entry.copyPlaceTakenLater
        || !isRecordedCopy(entry, CopyLook::at(entry.destinationPath)))
        return false;
    const LedgerEntry placed = withPlace(entry, places);
    if (placed.placeKey().isEmpty())
        return false;
    entry = placed;
    return true;
}

bool takesPlaceOf(const LedgerEntry &later, const LedgerEntry &earlier)
{
    if (later.sourceKey == earlier.sourceKey || later.recordedOrder < earlier.recordedOrder)
        return false;
    const QString laterPlace = later.placeKey(), earlierPlace = earlier.placeKey();
    if (!laterPlace.isEmpty() && !earlierPlace.isEmpty())
        return laterPlace == earlierPlace;
    return later.destinationPath == earlier.destinationPath;
}

void markPlacesTakenLater(QHash<QString, LedgerEntry> &newest,
                          const std::function<void(const std::function<void(const LedgerEntry &)> &)> &all)
{
    // The last entry recorded at each place, and at each path by an entry that knows no place: only those can take
    // the place of an entry recorded before them.
    struct Last
    {
        const LedgerEntry *any = nullptr;       // by recorded path, whether it knows its place or not
        const LedgerEntry *placeless = nullptr; // by recorded path, knowing no place
    };
    QHash<QString, Last> byPath;
    QHash<QString, const LedgerEntry *> byPlace;
    byPath.reserve(newest.size());
    all([&](const LedgerEntry &entry) {
        Last &last = byPath[entry.destinationPath];
        last.any = &entry;
        const QString place = entry.placeKey();
        if (place.isEmpty())
            last.placeless = &entry;
        else
            byPlace.insert(place, &entry);
    });
    for (LedgerEntry &entry : newest) {
        const Last last = byPath.value(entry.destinationPath);
        const QString place = entry.placeKey();
        const LedgerEntry *samePath = place.isEmpty() ? last.any : last.placeless;
        const LedgerEntry *samePlace = place.isEmpty() ? nullptr : byPlace.value(place);
        if ((samePath && takesPlaceOf(*samePath, entry)) || (samePlace && takesPlaceOf(*samePlace, entry)))
            entry.copyPlaceTakenLater = true;
    }
}
