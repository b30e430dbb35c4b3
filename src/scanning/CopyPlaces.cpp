#include "scanning/CopyPlaces.h"

#include "platform/MountPaths.h"
#include "platform/UdevDatabase.h"
#include "scanning/CopyLook.h"

#include <QDir>
#include <QFileInfo>

using MountPaths::below;
using MountPaths::isBeneath;
using MountPaths::joined;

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
    if (!entry.hasPlace())
        return entry.destinationPath;
    const auto found = m_byFileSystem.constFind(entry.copyFileSystem);
    if (found == m_byFileSystem.constEnd())
        return {};
    // A file system mounted more than once: the mount that shows the most of it.
    const Mount *best = nullptr;
    for (const qsizetype index : *found) {
        const Mount &mount = m_mounts.at(index);
        if (mount.root == u'/') {
            // The whole file system is there: what nearly every mount of a drive shows.
            best = &mount;
            break;
        }
        if (isBeneath(entry.copyPathInFileSystem, mount.root) && (!best || mount.root.size() < best->root.size()))
            best = &mount;
    }
    if (!best)
        return {};
    if (best->root == u'/')
        return best->mountPoint == u'/' ? entry.copyPathInFileSystem : best->mountPoint + entry.copyPathInFileSystem;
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
    // Never by size alone: another drive of the copy's drive's name, mounted where it was, may hold a file of the
    // copy's name and size, and its place would then stand for the copy's for good.
    if (entry.hasPlace() || entry.copyPlaceTakenLater || !entry.copyModifiedMsecs
        || !isRecordedCopy(entry, CopyLook::at(entry.destinationPath)))
        return false;
    const LedgerEntry placed = withPlace(entry, places);
    if (!placed.hasPlace())
        return false;
    entry = placed;
    return true;
}

bool takesPlaceOf(const LedgerEntry &later, const LedgerEntry &earlier)
{
    if (later.sourceKey == earlier.sourceKey || later.recordedOrder < earlier.recordedOrder)
        return false;
    if (later.hasPlace() && earlier.hasPlace())
        return later.samePlace(earlier);
    return later.destinationPath == earlier.destinationPath;
}

namespace {

// A place by the texts its entry holds: hashed and compared without building one text of the two, nor taking a
// reference to either; it lives no longer than the entries it views.
struct PlaceRef
{
    QStringView fileSystem;
    QStringView path;
    friend bool operator==(const PlaceRef &, const PlaceRef &) = default;
};

size_t qHash(const PlaceRef &place, size_t seed = 0)
{
    return qHashMulti(seed, place.path, place.fileSystem);
}

} // namespace

void markPlacesTakenLater(QHash<QString, LedgerEntry> &newest,
                          const std::function<void(const std::function<void(const LedgerEntry &)> &)> &all)
{
    // The last entry recorded at each place, and at each path by an entry that knows no place: only those can take
    // the place of an entry recorded before them.
    // Built only as far as the ledger needs: a ledger whose entries all know their places compares by places alone.
    QHash<QString, const LedgerEntry *> placelessByPath; // the last entry at each path that knows no place
    QHash<PlaceRef, const LedgerEntry *> byPlace;
    byPlace.reserve(newest.size());
    bool anyPlaceless = false;
    all([&](const LedgerEntry &entry) {
        if (entry.hasPlace()) {
            byPlace.insert(PlaceRef{entry.copyFileSystem, entry.copyPathInFileSystem}, &entry);
        } else {
            placelessByPath.insert(entry.destinationPath, &entry);
            anyPlaceless = true;
        }
    });
    // An entry that knows no place is compared by path with every later one, whether that one knows its place or not.
    QHash<QString, const LedgerEntry *> anyByPath;
    bool newestPlaceless = false;
    for (const LedgerEntry &entry : std::as_const(newest))
        newestPlaceless = newestPlaceless || !entry.hasPlace();
    if (newestPlaceless)
        all([&](const LedgerEntry &entry) { anyByPath.insert(entry.destinationPath, &entry); });
    for (LedgerEntry &entry : newest) {
        const bool placed = entry.hasPlace();
        const LedgerEntry *samePath = placed ? (anyPlaceless ? placelessByPath.value(entry.destinationPath) : nullptr)
                                             : anyByPath.value(entry.destinationPath);
        const LedgerEntry *samePlace =
            placed ? byPlace.value(PlaceRef{entry.copyFileSystem, entry.copyPathInFileSystem}) : nullptr;
        if ((samePath && takesPlaceOf(*samePath, entry)) || (samePlace && takesPlaceOf(*samePlace, entry)))
            entry.copyPlaceTakenLater = true;
    }
}
