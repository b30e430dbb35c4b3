/*
 * Reduces one lstat to a size and a time, then judges a ledger entry against them: the size must
 * match exactly, the time only within the slack.
 */
#include "scanning/CopyLook.h"

#include <QFile>

#include <sys/stat.h>

std::optional<CopyLook> CopyLook::at(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Whole milliseconds, rounded down, for times before 1970 too.
    const qint64 msecs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return CopyLook{qint64(status.st_size), msecs};
}

bool isRecordedCopy(const LedgerEntry &entry, const std::optional<CopyLook> &look)
{
    if (!look || look->size != entry.size)
        return false;
    if (!entry.copyModifiedMsecs)
        return true;
    // Both bounds are exclusive: recorded 10000 and read 8001 drift by -1999, which passes, while
    // 8000 drifts by -2000 and fails.
    const qint64 drift = look->modifiedMsecs - *entry.copyModifiedMsecs;
    return drift > -copyTimeSlackMsecs && drift < copyTimeSlackMsecs;
}

LedgerEntry withCopyTime(LedgerEntry entry, const std::optional<CopyLook> &look)
{
    if (look)
        entry.copyModifiedMsecs = look->modifiedMsecs;
    return entry;
}
