#include "engine/FileStamp.h"

#include "platform/Descriptor.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

qint64 nsecs(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The file systems that number files as they are looked up, by statfs's f_type.
constexpr long msdosMagic = 0x4d44;
constexpr long exfatMagic = 0x2011BAB0;
constexpr long fuseMagic = 0x65735546;

} // namespace

FileStamp FileStamp::of(const struct stat &status, bool numbersKept)
{
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), nsecs(status.st_mtim),
                     nsecs(status.st_ctim), numbersKept};
}

std::optional<FileStamp> FileStamp::at(const QString &path)
{
    // Opened without following a final link and without reading: one descriptor for both looks, so that the file
    // system's kind is the one of the very file stamped.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return of(status, keepsNumbers(file.get()));
}

bool FileStamp::keepsNumbers(int fd)
{
    struct statfs fileSystem;
    return ::fstatfs(fd, &fileSystem) != 0 || keepsNumbersOn(qint64(fileSystem.f_type));
}

bool FileStamp::keepsNumbersOn(qint64 fileSystemType)
{
    return fileSystemType != msdosMagic && fileSystemType != exfatMagic && fileSystemType != fuseMagic;
}
