/*
 * Provides one private folder for a bug report and clears it again. privateBase picks the parent
 * folder, and recreate takes it as its base, empties the old report folder through remove and
 * makes a fresh one. Both end in checkPrivate, so a path is handed out only after its type, owner
 * and mode have been read back from the disk. Failures travel up as Failure values with a sentence
 * for the user, while remove reports nothing.
 */
#include "app/support/ReportFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason()
{
    // Reads errno, so it must run before another system call can overwrite the cause.
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString folderIn(const QString &base)
{
    return base + u'/' + QString::fromLatin1(ReportFolder::folderName);
}

} // namespace

namespace ReportFolder {

Expected<void> checkPrivate(const QString &path)
{
    struct stat info = {};
    // lstat describes a link itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Failure{QStringLiteral("Couldn’t check the report folder: ") + reason()};
    if (!S_ISDIR(info.st_mode))
        return Failure{QStringLiteral("The report folder isn’t a folder.")};
    if (info.st_uid != ::geteuid())
        return Failure{QStringLiteral("The report folder belongs to someone else.")};
    // One group or other bit is enough to refuse: 0750 fails through its 050, 0700 passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return Failure{QStringLiteral("The report folder is open to other users.")};
    return {};
}

Expected<QString> privateBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && checkPrivate(runtime))
        return Expected{runtime};
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Orvel");
    // mkpath also succeeds on an existing folder, whose mode may be wider; the chmod below narrows
    // it before the check.
    if (!QDir().mkpath(cache))
        return Failure{QStringLiteral("Couldn’t create the folder for bug reports.")};
    if (::chmod(QFile::encodeName(cache).constData(), 0700) != 0)
        return Failure{QStringLiteral("Couldn’t close the folder for bug reports to others: ") + reason()};
    const Expected<void> closed = checkPrivate(cache);
    if (!closed)
        return closed.failure();
    return Expected{cache};
}

void remove(const QString &base)
{
    const QString path = folderIn(base);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively(); // links inside are removed, not followed
    else
        ::unlink(encoded.constData());
}

Expected<QString> recreate(const QString &base)
{
    remove(base);
    const QString path = folderIn(base);
    // mkdir fails when the name still exists, so anything remove could not delete surfaces here as
    // an error.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return Failure{QStringLiteral("Couldn’t create the report folder: ") + reason()};
    const Expected<void> closed = checkPrivate(path);
    if (!closed)
        return closed.failure();
    return Expected{path};
}

} // namespace ReportFolder
