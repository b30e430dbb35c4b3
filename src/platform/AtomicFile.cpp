#include "platform/AtomicFile.h"

#include "platform/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool oneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The system's own sentence for an errno. A call that failed without saying why still gets a real reason: an
// input/output error is what it amounts to.
QString reason(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(code != 0 ? code : EIO, buffer, sizeof buffer));
}

QString quoted(const QString &name)
{
    return u'“' + name + u'”';
}

Failure failure(const QString &sentence, int code)
{
    return Failure{sentence + QStringLiteral(" (") + reason(code) + QStringLiteral(").")};
}

// 0, or the errno of the first failed write; a short write goes on with the rest.
int writeAll(int fd, const char *bytes, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // a regular file that takes nothing would otherwise loop for ever
        bytes += n;
        size -= n;
    }
    return 0;
}

int flushData(int fd)
{
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Makes the names in a folder durable, not only the bytes behind them. 0, or the errno; a file system that cannot
// flush a folder at all (some FUSE and network file systems) is not a failure.
int flushFolder(const QByteArray &folder)
{
    Descriptor descriptor(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.valid())
        return 0;
    if (::fsync(descriptor.get()) == 0 || oneOf(errno, {EINVAL, EROFS, ENOSYS, EOPNOTSUPP, EBADF}))
        return 0;
    return errno;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a save replaces: a symbolic link is followed so that the link survives the save.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return info.absoluteFilePath();
}

constexpr char suffixLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr qsizetype suffixLength = 8;

QByteArray randomSuffix()
{
    QByteArray suffix(suffixLength, Qt::Uninitialized);
    for (char &c : suffix)
        c = suffixLetters[QRandomGenerator::global()->bounded(int(sizeof suffixLetters - 1))];
    return suffix;
}

// ".<name>.saving-": what every temporary of a save of the file `name` begins with; a random suffix follows.
QByteArray temporaryPrefix(const QString &name)
{
    return '.' + QFile::encodeName(name) + ".saving-";
}

bool isTemporaryOf(const QByteArray &entry, const QByteArray &prefix)
{
    if (entry.size() != prefix.size() + suffixLength || !entry.startsWith(prefix))
        return false;
    const QByteArrayView suffix = QByteArrayView(entry).sliced(prefix.size());
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Where the file system refuses RENAME_NOREPLACE and has no hard links (exFAT and FAT through FUSE), the name is first
// claimed with an empty file created exclusively, and `from` is renamed onto that claim only while the claim is still
// the same empty file. Whatever appeared at the name before the claim stops the move; the only thing the rename can
// replace is our own empty claim. Someone who writes into that claim in the instant between the check and the rename
// could still lose those bytes; no exclusive rename exists there to close it.
int renameOntoClaim(const QByteArray &from, const QByteArray &to)
{
    Descriptor claim(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!claim.valid())
        return errno;
    struct stat claimed;
    const auto stillOurClaim = [&] {
        struct stat now;
        return ::lstat(to.constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size == 0
               && now.st_dev == claimed.st_dev && now.st_ino == claimed.st_ino;
    };
    if (::fstat(claim.get(), &claimed) != 0 || !stillOurClaim())
        return EEXIST;
    if (::rename(from.constData(), to.constData()) != 0) {
        const int code = errno;
        if (stillOurClaim())
            ::unlink(to.constData());
        return code;
    }
    return 0;
}

} // namespace

Expected<void> write(const QString &path, QByteArrayView bytes)
{
    const QString target = targetOf(path);
    const QString name = QFileInfo(target).fileName();
    const QByteArray final = QFile::encodeName(target);
    const QByteArray folder = folderOf(final);

    // The new file gets the old one's permissions; a new file is the user's alone.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat old;
    if (::stat(final.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;

    QByteArray temporary;
    int fd = -1;
    int code = EEXIST;
    for (int attempt = 0; fd < 0 && code == EEXIST && attempt < 100; ++attempt) {
        temporary = folder + '/' + temporaryPrefix(name) + randomSuffix();
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        code = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        return failure(QStringLiteral("A new file couldn’t be created in the folder ")
                           + quoted(QFileInfo(QFile::decodeName(folder)).fileName()),
                       code);
    }
    Descriptor file(fd);
    // The mode given to open() passed through the umask; the old file's permissions are restored exactly. Only a
    // nicety: a file system that keeps no permissions does not fail the save.
    ::fchmod(file.get(), mode);

    const auto abandon = [&](const QString &sentence, int code) -> Expected<void> {
        file.close();
        ::unlink(temporary.constData());
        return failure(sentence, code);
    };
    const QString theFile = QStringLiteral("The file ") + quoted(name);
    const QString notWritten = theFile + QStringLiteral(" couldn’t be written");
    if (const int writeCode = writeAll(file.get(), bytes.data(), bytes.size()))
        return abandon(notWritten, writeCode);
    if (const int flushCode = flushData(file.get()))
        return abandon(theFile + QStringLiteral(" couldn’t be flushed to the disk"), flushCode);
    if (const int closeCode = file.close())
        return abandon(notWritten, closeCode);
    if (::rename(temporary.constData(), final.constData()) != 0) {
        const int renameCode = errno;
        return abandon(theFile + QStringLiteral(" couldn’t be replaced"), renameCode);
    }
    if (const int flushCode = flushFolder(folder)) {
        return failure(QStringLiteral("The folder ") + quoted(QFileInfo(QFile::decodeName(folder)).fileName())
                           + QStringLiteral(" couldn’t be flushed to the disk"),
                       flushCode);
    }
    return {};
}

QStringList removeLeftoverTemporaries(const QString &path)
{
    const QString target = targetOf(path);
    const QByteArray folder = folderOf(QFile::encodeName(target));
    const QByteArray prefix = temporaryPrefix(QFileInfo(target).fileName());
    QStringList removed;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return removed;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryOf(name, prefix))
            continue;
        const QByteArray full = folder + '/' + name;
        struct stat info;
        if (::lstat(full.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(full.constData()) == 0)
            removed.append(QFile::decodeName(name));
    }
    ::closedir(listing);
    return removed;
}

int moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!oneOf(errno, {EINVAL, ENOSYS, EOPNOTSUPP}))
        return errno;

    // The file system refuses the flag (FUSE file systems such as exFAT, some network shares). A hard link is just as
    // exclusive: it fails when the name exists.
    if (::link(from.constData(), to.constData()) == 0) {
        // The file is in place under its new name; an old name left beside it only keeps that name taken.
        ::unlink(from.constData());
        return 0;
    }
    if (!oneOf(errno, {EPERM, ENOSYS, EOPNOTSUPP, EMLINK}))
        return errno;
    return renameOntoClaim(from, to);
}

Expected<void> moveWithoutReplacing(const QString &from, const QString &to)
{
    const int code = moveWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to));
    if (code == 0)
        return {};
    const QString sentence = QStringLiteral("The file ") + quoted(QFileInfo(from).fileName())
        + QStringLiteral(" couldn’t be renamed ") + quoted(QFileInfo(to).fileName());
    if (code == EEXIST)
        return Failure{sentence + QStringLiteral(" because an item with that name already exists.")};
    return failure(sentence, code);
}

namespace {

// Set-asides of one file in one second are told apart by a number after the first.
constexpr int asideNamesTried = 1000;

QString asideNameFor(const QFileInfo &info, QStringView tag, const QDateTime &when, int number)
{
    QString name =
        info.fileName() + u'.' + tag + u'-' + when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'"));
    if (number > 1)
        name += u'-' + QString::number(number);
    return name;
}

Failure notSetAside(const QFileInfo &info, const QString &asideName, int code)
{
    const QString sentence = QStringLiteral("The file ") + quoted(info.fileName())
        + QStringLiteral(" couldn’t be set aside as ") + quoted(asideName);
    if (code == EEXIST)
        return Failure{sentence + QStringLiteral(" because an item with that name already exists.")};
    return failure(sentence, code);
}

bool sameFile(const QByteArray &one, const QByteArray &other)
{
    struct stat first;
    struct stat second;
    return ::stat(one.constData(), &first) == 0 && ::stat(other.constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

Expected<QString> setAside(const QString &path, QStringView tag, const QDateTime &when)
{
    const QFileInfo info(path);
    const QByteArray from = QFile::encodeName(path);
    int code = EEXIST;
    QString asideName;
    for (int number = 1; code == EEXIST && number <= asideNamesTried; ++number) {
        asideName = asideNameFor(info, tag, when, number);
        code = moveWithoutReplacing(from, QFile::encodeName(info.absoluteDir().filePath(asideName)));
    }
    if (code != 0)
        return notSetAside(info, asideName, code);
    // Only a hint: the next save in this folder flushes it anyway, and the file is set aside whatever it says.
    flushFolder(QFile::encodeName(info.absolutePath()));
    return Expected{asideName};
}

Expected<QString> keepAside(const QString &path, QStringView tag, const QDateTime &when)
{
    const QFileInfo info(path);
    const QByteArray from = QFile::encodeName(path);
    int code = EEXIST;
    QString asideName;
    for (int number = 1; code == EEXIST && number <= asideNamesTried; ++number) {
        asideName = asideNameFor(info, tag, when, number);
        const QByteArray to = QFile::encodeName(info.absoluteDir().filePath(asideName));
        // The file a symbolic link names gets the second name: a save replaces that file, not the link.
        code = ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        if (code == EEXIST && sameFile(from, to))
            code = 0;
    }
    if (code == 0) {
        // Only a hint, as for setAside: the save that replaces the file flushes this folder after its rename, and
        // the file system keeps the two changes in the order they were made.
        flushFolder(QFile::encodeName(info.absolutePath()));
        return Expected{asideName};
    }
    if (!oneOf(code, {EPERM, ENOSYS, EOPNOTSUPP, EMLINK, EXDEV}))
        return notSetAside(info, asideName, code);
    return setAside(path, tag, when);
}

} // namespace AtomicFile
