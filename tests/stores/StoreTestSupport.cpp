#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QByteArray StoreFolder::readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject StoreFolder::readObject(const QString &path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

void StoreFolder::writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QStringList StoreFolder::setAsideCopies(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

QString StoreFolder::makeFolder(const QString &relative) const
{
    QDir().mkpath(path(relative));
    return path(relative);
}

QString StoreFolder::blockedPath(const QString &name) const
{
    writeBytes(path(QStringLiteral("blocked")), "not a folder");
    return path(QStringLiteral("blocked/") + name);
}

bool writesFile(const QString &path, const std::function<void()> &change)
{
    QFile::remove(path);
    change();
    return QFileInfo::exists(path);
}

quint64 inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

std::optional<QString> makeFolderTakingInode(const QString &parent, const QString &name, quint64 inode)
{
    QDir().mkpath(parent);
    // The folders that did not get the number stay: removed, each would free its own number for the next try.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString made = parent + QStringLiteral("/.made-%1").arg(attempt);
        if (!QDir().mkdir(made))
            continue;
        if (inodeOf(made) != inode)
            continue;
        const QString named = parent + u'/' + name;
        return QDir().rename(made, named) ? std::optional(named) : std::nullopt;
    }
    return std::nullopt;
}
