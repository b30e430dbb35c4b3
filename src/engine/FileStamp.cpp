#include "engine/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

qint64 nsecs(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const struct stat &status)
{
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), nsecs(status.st_mtim),
                     nsecs(status.st_ctim)};
}

std::optional<FileStamp> FileStamp::at(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return of(status);
}
