#include "engine/Copier.h"

#include "engine/ReadBack.h"
#include "platform/AtomicFile.h"
#include "platform/Descriptor.h"
#include "platform/Sha256.h"
#include "scanning/PartialSuffix.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Copier {

namespace {

bool exists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

bool oneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

struct Paths
{
    QByteArray source, final, partial, folder;
    QString sourceName, finalName, partialName;
};

Paths pathsFor(const QString &source, const QString &destination)
{
    const QFileInfo finalInfo(destination);
    Paths paths;
    paths.source = QFile::encodeName(source);
    paths.final = QFile::encodeName(destination);
    paths.partial = QFile::encodeName(partialPath(destination));
    paths.folder = QFile::encodeName(finalInfo.absolutePath());
    paths.sourceName = QFileInfo(source).fileName();
    paths.finalName = finalInfo.fileName();
    paths.partialName = paths.finalName + PartialSuffix::current;
    return paths;
}

// Makes the new name itself durable, not only the bytes behind it.
std::optional<CopierError> flushFolder(const Paths &paths)
{
    const Descriptor folder(::open(paths.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return std::nullopt;
    return flushFolderAt(folder.get(), QFileInfo(QFile::decodeName(paths.folder)).fileName());
}

// Never replaces anything at the final name, whatever the file system offers for that.
std::optional<CopierError> moveWithoutReplacing(const Paths &paths)
{
    if (const int code = AtomicFile::moveWithoutReplacing(paths.partial, paths.final)) {
        if (code == EEXIST)
            return CopierError{CopierError::destinationExists, paths.finalName};
        return CopierError::fileFailure(paths.partialName, QStringLiteral("rename"), code);
    }
    return std::nullopt;
}

// Everything between the creation of the partial file and its rename; the caller removes the partial file on
// failure, after the source has been closed on the way out of here.
CopyResult fillVerifyAndMove(const Paths &paths, Descriptor &partial, const BytesCallback &onBytes,
                         const VerifyCallback &onVerify, const AfterWriteCallback &afterWrite, std::stop_token stop)
{
    const auto failure = [](CopierError error) { return CopyResult{{}, std::move(error)}; };

    const Descriptor source(::open(paths.source.constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid())
        return failure(CopierError::fileFailure(paths.sourceName, QStringLiteral("open"), errno));
    struct stat before;
    if (::fstat(source.get(), &before) != 0)
        return failure(CopierError::fileFailure(paths.sourceName, QStringLiteral("read"), errno));
    // The kernel reads ahead while this thread hashes and writes.
    ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Sha256 hasher;
    qint64 copied = 0;
    {
        const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(chunkSize));
        for (off_t offset = 0;;) {
            if (stop.stop_requested())
                return failure(CopierError{CopierError::cancelled});
            const qint64 n = readUpTo(source.get(), buffer.get(), chunkSize);
            if (n < 0)
                return failure(CopierError::fileFailure(paths.sourceName, QStringLiteral("read"), errno));
            if (n == 0)
                break;
            hasher.update(buffer.get(), n);
            if (!writeAll(partial.get(), buffer.get(), n))
                return failure(CopierError::fileFailure(paths.partialName, QStringLiteral("write"), errno));
            // Start the device writing this chunk now, while the next one is read and hashed, instead of leaving
            // the whole file to the flush below. Only a hint: where it is not supported the flush does it all.
            ::sync_file_range(partial.get(), offset, n, SYNC_FILE_RANGE_WRITE);
            offset += n;
            copied = offset;
            if (onBytes)
                onBytes(n);
        }
    }

    struct stat after;
    if (::fstat(source.get(), &after) != 0)
        return failure(CopierError::fileFailure(paths.sourceName, QStringLiteral("read"), errno));
    if (auto error = sourceChanged(before, after, copied, std::nullopt, paths.sourceName))
        return failure(std::move(*error));
    keepTimes(partial.get(), after);
    if (::fsync(partial.get()) != 0)
        return failure(CopierError::fileFailure(paths.partialName, QStringLiteral("flush"), errno));
    // Now that they are clean, the copy's pages can be dropped, so that the re-read must come from the device.
    ::posix_fadvise(partial.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (const int code = partial.close())
        return failure(CopierError::fileFailure(paths.partialName, QStringLiteral("write"), code));
    const QString digest = hasher.finish();

    if (afterWrite) {
        if (auto error = afterWrite(QFile::decodeName(paths.partial)))
            return failure(std::move(*error));
    }
    if (stop.stop_requested())
        return failure(CopierError{CopierError::cancelled});
    if (onVerify)
        onVerify();

    const CopyResult readBack = ReadBack(blockSize, readsInFlight)
                                .digest(AT_FDCWD, paths.partial, paths.partialName,
                                        [copied](qint64, bool) { return ReadBack::Readable{copied, true}; });
    if (!readBack.ok())
        return readBack;
    if (readBack.digest != digest)
        return failure(CopierError{CopierError::checksumMismatch, paths.sourceName});

    if (auto error = moveWithoutReplacing(paths))
        return failure(std::move(*error));
    if (auto error = flushFolder(paths))
        return failure(std::move(*error));
    return CopyResult{digest, std::nullopt};
}

} // namespace

QString partialPath(const QString &finalPath)
{
    return finalPath + PartialSuffix::current;
}

// Fills `buffer` up to `size` bytes unless the file ends first: some file systems (FUSE among them) hand out less
// than asked before the end. Returns the count, or -1 with errno set.
qint64 readUpTo(int fd, char *buffer, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool writeAll(int fd, const char *buffer, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, buffer, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        buffer += n;
        size -= n;
    }
    return true;
}

std::optional<CopierError> sourceChanged(const struct stat &before, const struct stat &after, qint64 bytesRead,
                                         std::optional<qint64> plannedSize, const QString &sourceName)
{
    const bool sameTime =
        before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
    // A pipe or a device has no size to compare; a regular file must have given exactly what it holds.
    const bool sameSize = before.st_size == after.st_size && (!S_ISREG(after.st_mode) || bytesRead == after.st_size);
    if (sameTime && sameSize && (!plannedSize || *plannedSize == bytesRead))
        return std::nullopt;
    return CopierError{CopierError::sourceChanged, sourceName};
}

// The modification time goes on before the flush so that it is stored together with the bytes. No creation time can
// be set on Linux. Both times are given: FUSE file systems of the libfuse 2 era (exFAT among them) silently ignore a
// change of the modification time alone.
void keepTimes(int partial, const struct stat &source)
{
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(partial, times);
}

std::optional<CopierError> flushFolderAt(int folder, const QString &shownName)
{
    if (::fsync(folder) == 0)
        return std::nullopt;
    // Some file systems cannot flush a folder at all; that is not a failure of this copy.
    if (oneOf(errno, {EINVAL, EROFS, ENOSYS, EOPNOTSUPP, EBADF}))
        return std::nullopt;
    return CopierError::fileFailure(shownName, QStringLiteral("flush"), errno);
}

std::optional<CopierError> moveIntoPlace(const QString &finalPath)
{
    return moveWithoutReplacing(pathsFor(QString(), finalPath));
}

CopyResult copyAndVerify(const QString &source, const QString &destination, const BytesCallback &onBytes,
                     const VerifyCallback &onVerify, const AfterWriteCallback &afterWrite, std::stop_token stop)
{
    const Paths paths = pathsFor(source, destination);
    if (exists(paths.final))
        return CopyResult{{}, CopierError{CopierError::destinationExists, paths.finalName}};
    // A partial file is either another copy still running or one an interrupted run left: neither is ours to touch.
    if (exists(paths.partial))
        return CopyResult{{}, CopierError{CopierError::couldNotCreate, paths.partialName}};
    Descriptor partial(::open(paths.partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!partial.valid())
        return CopyResult{{}, CopierError{CopierError::couldNotCreate, paths.partialName}};

    CopyResult result = fillVerifyAndMove(paths, partial, onBytes, onVerify, afterWrite, stop);
    if (!result.ok()) {
        partial.close();
        ::unlink(paths.partial.constData());
    }
    return result;
}

CopyResult sha256(const QString &path, qint64 chunkSize, bool bypassCache)
{
    if (chunkSize <= 0)
        chunkSize = Copier::chunkSize;
    const QString name = QFileInfo(path).fileName();
    Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return CopyResult{{}, CopierError::fileFailure(name, QStringLiteral("open"), errno)};
    if (bypassCache) {
        // Bytes still waiting to be written cannot be dropped; once written, the pages the system holds for this
        // file are let go, so every byte read below comes from the device. A page someone else has mapped stays,
        // and on FUSE file systems the daemon may still answer from the block device's own cache: there this is
        // the best the system offers without privileges.
        ::fdatasync(file.get());
        ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Sha256 hasher;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(chunkSize));
    for (off_t offset = 0;;) {
        const qint64 n = readUpTo(file.get(), buffer.get(), chunkSize);
        if (n < 0)
            return CopyResult{{}, CopierError::fileFailure(name, QStringLiteral("read back"), errno)};
        if (n == 0)
            break;
        hasher.update(buffer.get(), n);
        // Nor does the re-read leave the file behind in the cache.
        if (bypassCache)
            ::posix_fadvise(file.get(), offset, n, POSIX_FADV_DONTNEED);
        offset += n;
    }
    return CopyResult{hasher.finish(), std::nullopt};
}

QString hexString(QByteArrayView digest)
{
    return QString::fromLatin1(digest.toByteArray().toHex());
}

} // namespace Copier
