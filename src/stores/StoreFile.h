#pragma once

#include "platform/Expected.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The JSON file of one store in Orvel's data folder. Reading is strict and leaves the file alone; writing replaces the
// whole file atomically, pretty-printed with sorted keys. A file that could not be read is set aside under a new name
// before the first write, so the user's data in it are never lost to a store that started empty.
class StoreFile
{
public:
    explicit StoreFile(QString path, bool escapeSlashes = false);

    // ~/.local/share/Orvel (XDG_DATA_HOME honoured), formed anew at each call.
    static QString applicationSupportFolder();
    // The folder of another product beside Orvel's, such as the earlier product's.
    static QString supportFolderOf(const QString &product);
    static QString defaultPath(const QString &fileName);
    // Creates the folder and its parents as needed; a failure says the system's reason (QDir::mkpath() does not).
    static Expected<void> makeFolder(const QString &folder);

    const QString &path() const { return m_path; }
    bool exists() const;

    // The root object, or the reason it could not be had; the file is then marked unreadable.
    Expected<QJsonObject> read();
    // Marks the file unreadable when its contents, though JSON, could not be decoded.
    void markUnreadable() { m_unreadable = true; }

    // Creates the folder, sets an unreadable file aside, then writes.
    Expected<void> write(const QJsonObject &root);

    // The name the file was set aside under, once it has been.
    const QString &setAsidePath() const { return m_setAsidePath; }

private:
    Expected<void> setAside();

    QString m_path;
    bool m_escapeSlashes = false;
    bool m_unreadable = false;
    QString m_setAsidePath;
};
