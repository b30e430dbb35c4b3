#pragma once

#include "platform/MountTable.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The mounted file systems as places for copies: a copy's place is the file system that holds it and its path inside
// that file system, so that a drive mounted under another mount point, a folder reached through a symbolic link and a
// path spelt with "//", "." or ".." all name one place. A file system is known by its UUID; one without a UUID by its
// mount point, as a favorite folder is followed. Built from one reading of the mount table; reading it, and resolving
// a path, touches the disk: never on the main thread.
class CopyPlaces
{
public:
    using UuidReader = std::function<QString(const MountEntry &)>;

    struct Place
    {
        QString fileSystem; // "uuid:<UUID>", or "mount:<mount point>" for a file system without one
        QString path;       // inside the file system, beginning with "/"
        friend bool operator==(const Place &, const Place &) = default;
    };

    // A mount through which a path is reached: which file system, and where it appears.
    struct Holder
    {
        QString fileSystem;
        QString mountPoint;
        friend bool operator==(const Holder &, const Holder &) = default;
    };

    // Knows no file system: every entry is looked for at its recorded path.
    CopyPlaces() = default;
    // `uuidOf` stands in for udev's database.
    explicit CopyPlaces(const QList<MountEntry> &mounts, const UuidReader &uuidOf = udevUuid);
    // The mount table now, with udev's UUIDs. Blocking.
    static CopyPlaces current();
    static QString udevUuid(const MountEntry &mount);

    // The place of the item at `absolutePath`: its folder resolved (links, ".", "..", repeated and trailing slashes),
    // its own name as it is. None when the folder does not resolve or no known mount holds it.
    std::optional<Place> placeOf(const QString &absolutePath) const;
    // The mount through which `resolvedPath` (links already resolved, as the kernel names an open file) is reached:
    // the one with the longest mount point above it. None when no known mount holds it.
    std::optional<Holder> holderOf(const QString &resolvedPath) const;
    // The place of `resolvedPath` (links already resolved) through the mount that holds it, without touching the disk.
    std::optional<Place> placeOfResolved(const QString &resolvedPath) const;
    // Where the copy the entry records is now: through the mount its file system has now; empty when that file system
    // is not mounted (a folder of the same name elsewhere is no copy). An entry without a place: its recorded path.
    QString whereNow(const LedgerEntry &entry) const;

private:
    struct Mount
    {
        QString fileSystem;
        QString root; // the folder of the file system that appears at the mount point
        QString mountPoint;
    };

    const Mount *holding(const QString &resolvedPath) const;

    QList<Mount> m_mounts;
    QHash<QString, QList<qsizetype>> m_byFileSystem;
};

// `entry` with the place of its copy, when its destination path resolves; unchanged otherwise.
LedgerEntry withPlace(LedgerEntry entry, const CopyPlaces &places);

// Gives an entry that knows no place the place of its copy, when the copy is found at its recorded path with the size
// and the time it was verified with (see isRecordedCopy) and the folder resolves; true when it did. An entry that kept
// no time, or whose place was taken later, is left alone.
bool notePlace(LedgerEntry &entry, const CopyPlaces &places);

// Whether the place the entry records for its copy is its card's own file system, by the card's UUID: no copy is
// there, however it was reached (a second loop device of the card's image, a view of a folder on the card), and no
// such place is ever kept.
bool onItsCard(const LedgerEntry &entry);

// Whether `later`, recorded after `earlier` (or not known to be before it), records the same place for another file:
// then `earlier`'s copy was gone when it was recorded, since no copy is written over an existing file. Places compare
// when both entries know theirs; otherwise their recorded paths do.
bool takesPlaceOf(const LedgerEntry &later, const LedgerEntry &earlier);

// Marks each of `newest` (the newest entry of each source key) whose place a later entry records for another file.
// `all` visits every entry in the order they were recorded.
void markPlacesTakenLater(QHash<QString, LedgerEntry> &newest,
                          const std::function<void(const std::function<void(const LedgerEntry &)> &)> &all);
