#pragma once

#include "stores/FavoriteDestination.h"
#include "stores/StoreFile.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <set>

// The user's favorite destination folders in their order, the default one and the one used last, kept in
// "destinations.json". Follows favorite folders that moved (a drive mounted elsewhere is followed by its UUID, whatever
// is at its old mount point now), at creation and after every mount and unmount, and
// chooses the destination Orvel starts with. After a mount or an unmount the favorites are looked at on a worker: one
// on a network folder that stopped answering would otherwise hold the window until its server came back.
class DestinationStore : public QObject
{
    Q_OBJECT

public:
    using FolderExists = std::function<bool(const QString &path)>;

    DestinationStore(std::optional<QString> filePath, QList<FavoriteDestination> favorites = {},
                     std::optional<QUuid> defaultID = std::nullopt, FolderExists folderExists = {},
                     QObject *parent = nullptr);

    // ~/.local/share/Orvel/destinations.json, formed anew at each call.
    static QString defaultFilePath();
    // The form in which paths are compared: "~" expanded, "//", "." and ".." resolved, no trailing "/" (but "/").
    static QString normalized(const QString &path);
    // True only for an existing directory.
    static bool directoryExists(const QString &path);

    const QList<FavoriteDestination> &favorites() const { return m_favorites; }
    const std::optional<QUuid> &defaultID() const { return m_defaultID; }
    const std::optional<QUuid> &lastUsedID() const { return m_lastUsedID; }
    const QString &lastError() const { return m_lastError; } // empty: none
    qint64 mountRevision() const { return m_mountRevision; }
    bool loadedSavedList() const { return m_loadedSavedList; }

    std::optional<FavoriteDestination> favorite(const std::optional<QUuid> &id) const;
    std::optional<FavoriteDestination> favoriteForPath(const std::optional<QString> &path) const;
    std::optional<FavoriteDestination> defaultFavorite() const;
    std::optional<QString> launchDestination(const std::optional<QString> &currentPath) const;

    FavoriteDestination add(const QString &path, const std::optional<QString> &name = std::nullopt);
    void setDefault(const QUuid &id);
    void markUsed(const std::optional<QUuid> &id);
    void rename(const QUuid &id, const QString &name);
    void setPath(const QUuid &id, const QString &path);
    void move(const std::set<qsizetype> &offsets, qsizetype destination);
    void remove(const std::set<QUuid> &ids);
    bool adoptLegacyDestination(const std::optional<QString> &path);
    bool migrate(const std::optional<QString> &legacyPath);

    // Follows `source`'s mounted and unmounted signals (the platform's MountMonitor) for the life of the store; a
    // second call does nothing.
    template<typename Source>
    void startWatchingDrives(Source *source)
    {
        if (m_watchingDrives)
            return;
        m_watchingDrives = true;
        connect(source, &Source::mounted, this, &DestinationStore::drivesChanged);
        connect(source, &Source::unmounted, this, &DestinationStore::drivesChanged);
    }

Q_SIGNALS:
    void favoritesChanged();
    void defaultIDChanged();
    void lastUsedIDChanged();
    void lastErrorChanged();
    void mountRevisionChanged();
    // The look for moved favorites that a mount or an unmount started is in (and applied), whether or not one moved.
    void movedFoldersLookedFor();

private:
    void drivesChanged();
    void load();
    void save();
    // Where favorites that are gone from their path went: a favorite's id, the path that was looked at, its new path,
    // and a renewed bookmark where the old one was stale.
    struct Move
    {
        QUuid id;
        QString from;
        QString to;
        std::optional<QByteArray> bookmark;
    };
    static QList<Move> movedFolders(const QList<FavoriteDestination> &favorites, const FolderExists &folderExists);
    void applyMoves(const QList<Move> &moves);
    QString uniqueDisplayName(const QString &base) const;
    void setFavorites(QList<FavoriteDestination> favorites);
    void setDefaultID(std::optional<QUuid> id);
    void setLastUsedID(std::optional<QUuid> id);
    void setLastError(QString error);

    QList<FavoriteDestination> m_favorites;
    std::optional<QUuid> m_defaultID;
    std::optional<QUuid> m_lastUsedID;
    QString m_lastError;
    qint64 m_mountRevision = 0;
    std::optional<StoreFile> m_file;
    FolderExists m_folderExists;
    bool m_loadedSavedList = false;
    bool m_watchingDrives = false;
};
