#pragma once

#include "scanning/LedgerEntry.h"

#include <QString>

#include <functional>
#include <optional>

// What a look at a recorded copy's path finds now: a regular file's size and modification time. Taken with one
// lstat, so that judging a card of ten thousand files never reads a copy's bytes.
struct CopyLook
{
    using Reader = std::function<std::optional<CopyLook>(const QString &absolutePath)>;

    qint64 size = 0;
    qint64 modifiedMsecs = 0; // since 1970 UTC

    // The item at `path` if it is a regular file, read without following a final symbolic link; none otherwise.
    static std::optional<CopyLook> at(const QString &path);

    friend bool operator==(const CopyLook &, const CopyLook &) = default;
};

// How far a copy's modification time may drift and still be the time it was recorded with. A file system may keep
// the time finer while it is mounted than it stores it: exFAT stores tens of milliseconds, FAT two seconds, so the
// same untouched copy can read up to just under two seconds earlier after its drive was mounted again. Inode numbers
// are no help there: FAT, exFAT and FUSE file systems number files anew at every mount.
inline constexpr qint64 copyTimeSlackMsecs = 2000;

// Whether `look`, taken at `entry.destinationPath`, is the copy the entry records: a regular file of the entry's
// size and, when the entry kept the copy's modification time, of that time. An entry recorded before the time was
// kept is judged by its size alone. The one judgement of a copy's presence: whoever asks whether a card file still
// has its copy asks this.
bool isRecordedCopy(const LedgerEntry &entry, const std::optional<CopyLook> &look);

// `entry` with the copy's modification time taken from `look` (a look at the copy right after it got its final
// name); unchanged without a look.
LedgerEntry withCopyTime(LedgerEntry entry, const std::optional<CopyLook> &look);
