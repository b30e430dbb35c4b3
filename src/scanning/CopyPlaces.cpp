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
    return placeOfResolved(joined(folder, cleaned.mid(slash + 1)));
}

std::optional<CopyPlaces::Place> CopyPlaces::placeOfResolved(const QString &resolvedPath) const
{
    const Mount *mount = holding(resolvedPath);
    if (!mount)
        return std::nullopt;
    return Place{mount->fileSystem, QDir::cleanPath(joined(mount->root, below(resolvedPath, mount->mountPoint)))};
}

std::optional<CopyPlaces::Holder> CopyPlaces::holderOf(const QString &resolvedPath) const
{
    const Mount *mount = holding(resolvedPath);
    if (!mount)
        return std::nullopt;
    return Holder{mount->fileSystem, mount->mountPoint};
}

const CopyPlaces::Mount *CopyPlaces::holding(const QString &resolvedPath) const
{
    // The mount through which the path is reached: the one with the longest mount point above it, the last one
    // mounted of those on one mount point.
    const Mount *found = nullptr;
    for (const Mount &mount : m_mounts) {
        if (isBeneath(resolvedPath, mount.mountPoint)
            && (!found || mount.mountPoint.size() >= found->mountPoint.size()))
            found = &mount;
    }
    return found;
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
    if (!placed.hasPlace() || onItsCard(placed))
        return false;
    entry = placed;
    return true;
}

bool onItsCard(const LedgerEntry &entry)
{
    // The key begins with the card's identity, its file system's UUID where it has one.
    const QStringView identity = QStringView(entry.sourceKey).left(entry.sourceKey.indexOf(u'|'));
    return !identity.isEmpty() && entry.copyFileSystem.startsWith(QLatin1String("uuid:"))
        && QStringView(entry.copyFileSystem).mid(5) == identity;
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
    // Only the places and paths of `newest` are asked about, so the pass over every entry keeps the last entry at
    // those alone: a card's snapshot needs as much memory as the card, however many entries the ledger holds.
    // An entry that knows its place is compared with the last entry at its place, and with the last entry at its
    // path that knows none; one that knows no place with the last entry at its path, whether that one knows its place
    // or not. The keys view the texts of `newest`, whose marks are only set once the pass is over.
    QHash<PlaceRef, const LedgerEntry *> lastAtPlace;
    QHash<QStringView, const LedgerEntry *> lastPlacelessAtPath;
    QHash<QStringView, const LedgerEntry *> lastAtPath;
    for (const LedgerEntry &entry : std::as_const(newest)) {
        if (entry.hasPlace()) {
            lastAtPlace.insert(PlaceRef{entry.copyFileSystem, entry.copyPathInFileSystem}, nullptr);
            lastPlacelessAtPath.insert(entry.destinationPath, nullptr);
        } else {
            lastAtPath.insert(entry.destinationPath, nullptr);
        }
    }
    const auto note = [](auto &last, const auto &key, const LedgerEntry &entry) {
        if (const auto found = last.find(key); found != last.end())
            *found = &entry;
    };
    all([&](const LedgerEntry &entry) {
        if (entry.hasPlace())
            note(lastAtPlace, PlaceRef{entry.copyFileSystem, entry.copyPathInFileSystem}, entry);
        else
            note(lastPlacelessAtPath, QStringView(entry.destinationPath), entry);
        note(lastAtPath, QStringView(entry.destinationPath), entry);
    });
    const auto taken = [](const LedgerEntry *later, const LedgerEntry &entry) {
        return later && takesPlaceOf(*later, entry);
    };
    for (LedgerEntry &entry : newest) {
        const bool takenLater = entry.hasPlace()
            ? taken(lastPlacelessAtPath.value(entry.destinationPath), entry)
                || taken(lastAtPlace.value(PlaceRef{entry.copyFileSystem, entry.copyPathInFileSystem}), entry)
            : taken(lastAtPath.value(entry.destinationPath), entry);
        if (takenLater)
            entry.copyPlaceTakenLater = true;
    }
}
