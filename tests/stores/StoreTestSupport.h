#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A temporary data folder for one store file, with helpers to look at what the store wrote.
class StoreFolder
{
public:
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }
    QString root() const { return m_dir.path(); }
    QString makeFolder(const QString &relative) const;

    static QByteArray readBytes(const QString &path);
    static QJsonObject readObject(const QString &path);
    static void writeBytes(const QString &path, const QByteArray &bytes);
    // Files in the folder of `path` whose names start with the file's name followed by ".unreadable-".
    static QStringList setAsideCopies(const QString &path);
    // A regular file where the store's folder should be: creating the folder, and so every write, fails even as root.
    QString blockedPath(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

// Whether `change` writes the store file: the file is removed first, so any write makes it appear again (stores
// never read their file after creation).
bool writesFile(const QString &path, const std::function<void()> &change);
