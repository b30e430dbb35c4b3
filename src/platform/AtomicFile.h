#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// Saving a whole file so that it is either the old one or the new one, never a cut one, and moving a file to a name
// without ever replacing what is there. QSaveFile is not used: on Qt 6.4 its commit() reports success when its last
// buffered write failed (disk full, quota, file-size limit) and it ignores a failed flush.
namespace AtomicFile {

// Replaces `path` with exactly `bytes`: written to a new temporary file beside it (O_EXCL, 0600 or the old file's mode),
// every byte checked written (short writes, EINTR), fdatasync checked, renamed over `path`, then the folder flushed.
// On any failure the old file is untouched and the temporary removed; the Failure's message is the user's sentence
// with the system's reason (strerror of the errno), never "Unknown error". A symbolic link at `path` is followed, so
// the link stays and its target is replaced. A failed flush of the folder after the rename is reported too: the new
// file is then in place but not yet known to be durable.
[[nodiscard]] Expected<void> write(const QString &path, QByteArrayView bytes);

// Removes what saves of `path` that never ended (the process killed or the machine stopped in the middle) left beside
// it: only regular files named as write() names its temporaries for that very file, never the file itself or anything
// else. For a process's start, before it saves `path` itself: a save under way in this process would lose its
// temporary. Returns the names removed. Touches the disk: never on the main thread.
QStringList removeLeftoverTemporaries(const QString &path);

// 0 when `from` now has the name `to`; never replaces anything at `to`. EEXIST when something is at `to`; another errno
// otherwise. Tries renameat2(RENAME_NOREPLACE); where the file system refuses the flag, link()+unlink(); where it has no
// hard links either (exFAT through FUSE), the exclusive empty claim of `to` and a rename onto it only while it is
// still our empty claim.
[[nodiscard]] int moveWithoutReplacing(const QByteArray &from, const QByteArray &to);
// The same with the user's sentence on failure.
[[nodiscard]] Expected<void> moveWithoutReplacing(const QString &from, const QString &to);

// Moves an unreadable file out of the way to "<name>.<tag>-<stamp>" beside it (stamp from `when` in UTC,
// "yyyy-MM-ddTHH-mm-ssZ"), never replacing anything; returns the new file name (not the path). A set-aside made
// earlier in the same second keeps its name, and this one takes the next free one ("…Z-2", "…Z-3"): a name already
// taken never keeps a file from being set aside.
[[nodiscard]] Expected<QString> setAside(const QString &path, QStringView tag, const QDateTime &when);

// The same set-aside, while the file also keeps its own name for now: a file saved in its place afterwards takes only
// its own name, so the old one is under one name or another at every instant, never only in memory. Where the file
// system has no hard links it is moved as setAside moves it. A set-aside name that already is this very file (a run
// killed after giving it, in the same second) counts as given; where the file system cannot tell (each name its own
// inode) the file takes the next free name as well.
[[nodiscard]] Expected<QString> keepAside(const QString &path, QStringView tag, const QDateTime &when);

} // namespace AtomicFile
