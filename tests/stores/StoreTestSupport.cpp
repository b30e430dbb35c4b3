/*
 * Helpers that prepare and inspect a store's files on disk. None of them reports an error: a
 * failed read gives empty bytes and a failed write leaves no trace, so a test notices either
 * through the contents it then finds.
 */
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


QByteArray StoreFolder::readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject StoreFolder::readObject(const QString &path)
{
    // A missing file, invalid JSON and a top-level array all come out as an empty object.
    return QJsonDocument::fromJson(readBytes(path)).object();
}

void StoreFolder::writeBytes(const QString &path, const QByteArray &bytes)
{
    // QFile creates no missing folders, so the parent has to be there before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QStringList StoreFolder::setAsideCopies(const QString &path)
{
    const QFileInfo info(path);
    // The name is used as a wildcard pattern: "a.json" finds "a.json.unreadable-1" but not
    // "a.json" itself.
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
