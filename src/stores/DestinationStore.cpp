/*
 * Keeps an ordered list of favorite folders with a default and a last used one, and writes it as
 * JSON after changes. Construction applies the caller's seed values, lets a readable file replace
 * them, then follows folders that have moved. Edits go through the private setters, which signal
 * only real changes, and then through save(), which writes the whole state again. A mount or
 * unmount takes a longer path: movedFolders() works on copies and returns a list of moves, and
 * applyMoves() merges these into whatever the list holds by then.
 */
#include "stores/DestinationStore.h"

#include "platform/DeviceWork.h"
#include "platform/Text.h"
#include "stores/FolderBookmark.h"
#include "stores/StoreJson.h"
#include "stores/StoreRules.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {

QString readMessage(const QString &reason)
{
    return QStringLiteral("Couldn’t read your favorite destinations: ") + reason;
}

QString saveMessage(const QString &reason)
{
    return QStringLiteral("Couldn’t save your favorite destinations: ") + reason;
}

// The last component of a path read as a folder path: "/a/b/" gives "b", "/" gives "/".
QString folderName(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    // QFileInfo("/").fileName() is empty, so the root needs its own case to have a name at all.
    if (clean == QLatin1String("/"))
        return clean;
    return QFileInfo(clean).fileName();
}

// Both sides are normalized only for the comparison, so "~/Pictures/" matches the same folder
// written out from the home directory, while the stored paths keep their spelling.
bool samePath(const QString &a, const QString &b)
{
    return Text::canonicallyEqual(DestinationStore::normalized(a), DestinationStore::normalized(b));
}

// Turns one array element into a favorite and stops at the first field that fails, passing that
// field's failure on. Only the bookmark may be absent.
Expected<FavoriteDestination> decodeFavorite(const QJsonValue &value)
{
    if (!value.isObject())
        return Failure{QStringLiteral("A favorite isn’t an object.")};
    const QJsonObject object = value.toObject();
    const auto id = StoreJson::requiredUuid(object, QStringLiteral("id"));
    if (!id)
        return id.failure();
    const auto name = StoreJson::requiredString(object, QStringLiteral("name"));
    if (!name)
        return name.failure();
    const auto path = StoreJson::requiredString(object, QStringLiteral("path"));
    if (!path)
        return path.failure();
    const auto base64 = StoreJson::optionalString(object, QStringLiteral("bookmark"));
    if (!base64)
        return base64.failure();
    FavoriteDestination favorite{*id, *name, *path, std::nullopt};
    if (*base64) {
        // By default Qt skips characters that aren't Base64 and returns whatever is left. Aborting
        // instead turns a damaged bookmark into a failure rather than into wrong bytes.
        auto decoded = QByteArray::fromBase64Encoding((*base64)->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return Failure{QStringLiteral("A bookmark isn’t Base64 text.")};
        favorite.bookmark = *decoded;
    }
    return Expected{favorite};
}

// What the file holds, read whole or not at all.
struct Contents
{
    QList<FavoriteDestination> favorites;
    std::optional<QUuid> defaultID;
    std::optional<QUuid> lastUsedID;
};

// One bad favorite fails the whole list, so a partly read list never reaches the store. The two
// ids are checked only for their form here; whether they name a favorite in the list is left to
// the caller.
Expected<Contents> decode(const QJsonObject &root)
{
    const auto list = StoreJson::requiredArray(root, QStringLiteral("favorites"));
    if (!list)
        return list.failure();
    const auto defaultID = StoreJson::optionalUuid(root, QStringLiteral("defaultID"));
    if (!defaultID)
        return defaultID.failure();
    const auto lastUsedID = StoreJson::optionalUuid(root, QStringLiteral("lastUsedID"));
    if (!lastUsedID)
        return lastUsedID.failure();
    Contents contents{{}, *defaultID, *lastUsedID};
    for (const QJsonValue &value : *list) {
        const Expected<FavoriteDestination> favorite = decodeFavorite(value);
        if (!favorite)
            return favorite.failure();
        contents.favorites.append(*favorite);
    }
    return Expected{contents};
}

QJsonObject encodeFavorite(const FavoriteDestination &favorite)
{
    QJsonObject object{{QStringLiteral("id"), StoreJson::uuidText(favorite.id)},
                       {QStringLiteral("name"), favorite.name},
                       {QStringLiteral("path"), favorite.path}};
    // The key is left out when there is no bookmark, which decodeFavorite() accepts as an absent
    // one.
    if (favorite.bookmark)
        object.insert(QStringLiteral("bookmark"), QString::fromLatin1(favorite.bookmark->toBase64()));
    return object;
}

} // namespace

QString FavoriteDestination::displayName() const
{
    const QString trimmed = Text::trimUnicodeSpaces(name);
    return trimmed.isEmpty() ? folderName(path) : trimmed;
}

// The order matters: the file object must exist before load(), and the seeds must be set before it
// so that they remain when there is no file or it can't be read. Nothing can be connected to the
// new object yet, so a read error is found through lastError(), not through its signal. The look
// for moved folders runs directly in the constructor, not on a worker.
DestinationStore::DestinationStore(std::optional<QString> filePath, QList<FavoriteDestination> favorites,
                                   std::optional<QUuid> defaultID, FolderExists folderExists, QObject *parent)
    : QObject(parent)
    , m_folderExists(folderExists ? std::move(folderExists) : FolderExists(&DestinationStore::directoryExists))
{
    if (filePath)
        m_file.emplace(*filePath, true);
    setFavorites(std::move(favorites));
    if (!defaultID && !m_favorites.isEmpty())
        defaultID = m_favorites.first().id;
    setDefaultID(defaultID);
    load();
    applyMoves(movedFolders(m_favorites, m_folderExists));
}

QString DestinationStore::defaultFilePath()
{
    return StoreFile::defaultPath(QStringLiteral("destinations.json"));
}

// Only "~" alone and a leading "~/" are expanded; "~bob/x" stays as it is. Cutting one character
// keeps the slash, so with the home "/home/u", "~/a/../b/" becomes "/home/u/a/../b/" and then
// "/home/u/b". A relative path stays relative, and symbolic links aren't resolved.
QString DestinationStore::normalized(const QString &path)
{
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    if (expanded.isEmpty())
        return expanded;
    QString clean = QDir::cleanPath(expanded);
    // The size check keeps "/" from being cut down to an empty path.
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean;
}

bool DestinationStore::directoryExists(const QString &path)
{
    return QFileInfo(path).isDir();
}

std::optional<FavoriteDestination> DestinationStore::favorite(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const FavoriteDestination &favorite : m_favorites) {
        if (favorite.id == *id)
            return favorite;
    }
    return std::nullopt;
}

std::optional<FavoriteDestination> DestinationStore::favoriteForPath(const std::optional<QString> &path) const
{
    if (!path)
        return std::nullopt;
    for (const FavoriteDestination &favorite : m_favorites) {
        if (samePath(favorite.path, *path))
            return favorite;
    }
    return std::nullopt;
}

// Falls back to the first favorite when the default id is unset or unknown, so the result is empty
// only for an empty list.
std::optional<FavoriteDestination> DestinationStore::defaultFavorite() const
{
    if (auto found = favorite(m_defaultID))
        return found;
    if (m_favorites.isEmpty())
        return std::nullopt;
    return m_favorites.first();
}

// Tries the default, then the last used, then the favorites in list order, and takes the first
// whose folder exists. With favorites but none of them reachable, the default's path is returned
// although its folder is missing; `currentPath` counts only when there are no favorites.
std::optional<QString> DestinationStore::launchDestination(const std::optional<QString> &currentPath) const
{
    const auto fallback = defaultFavorite();
    if (fallback && m_folderExists(fallback->path))
        return fallback->path;
    const auto lastUsed = favorite(m_lastUsedID);
    if (lastUsed && m_folderExists(lastUsed->path))
        return lastUsed->path;
    for (const FavoriteDestination &favorite : m_favorites) {
        if (m_folderExists(favorite.path))
            return favorite.path;
    }
    if (m_favorites.isEmpty())
        return currentPath;
    // The list isn't empty here, so defaultFavorite() has found something and `fallback` holds a
    // value.
    return fallback->path;
}

// Candidates are compared with the displayed names, so a favorite stored without a name still
// takes up its folder's name.
QString DestinationStore::uniqueDisplayName(const QString &base) const
{
    return StoreRules::uniqueName(base, [this](const QString &candidate) {
        return std::any_of(m_favorites.cbegin(), m_favorites.cend(), [&](const FavoriteDestination &favorite) {
            return StoreRules::namesClash(favorite.displayName(), candidate);
        });
    });
}

// A path that already belongs to a favorite returns that favorite unchanged, and `name` is then
// ignored. The first favorite added to a store without a default becomes the default.
FavoriteDestination DestinationStore::add(const QString &path, const std::optional<QString> &name)
{
    if (auto existing = favoriteForPath(path))
        return *existing;
    const FavoriteDestination favorite{QUuid::createUuid(), uniqueDisplayName(name ? *name : folderName(path)), path,
                                       FolderBookmark::make(path)};
    QList<FavoriteDestination> favorites = m_favorites;
    favorites.append(favorite);
    setFavorites(std::move(favorites));
    if (!m_defaultID)
        setDefaultID(favorite.id);
    save();
    return favorite;
}

void DestinationStore::setDefault(const QUuid &id)
{
    if (!favorite(id) || m_defaultID == id)
        return;
    setDefaultID(id);
    save();
}

// An id that is absent or names no favorite clears the last used one instead of being ignored.
void DestinationStore::markUsed(const std::optional<QUuid> &id)
{
    const auto found = favorite(id);
    const std::optional<QUuid> used = found ? std::optional<QUuid>(found->id) : std::nullopt;
    if (used == m_lastUsedID)
        return;
    setLastUsedID(used);
    save();
}

void DestinationStore::rename(const QUuid &id, const QString &name)
{
    if (auto edited = StoreRules::withMember(m_favorites, id, &FavoriteDestination::name, name)) {
        setFavorites(std::move(*edited));
        save();
    }
}

// The paths are compared as written, so changing "/a" to "/a/" counts as a change and makes a new
// bookmark.
void DestinationStore::setPath(const QUuid &id, const QString &path)
{
    for (qsizetype i = 0; i < m_favorites.size(); ++i) {
        if (m_favorites.at(i).id != id)
            continue;
        if (m_favorites.at(i).path == path)
            return;
        QList<FavoriteDestination> favorites = m_favorites;
        favorites[i].path = path;
        // The new path is published before the bookmark is made, so the list is copied here and
        // moved only at the second call. Listeners may get favoritesChanged twice for one edit.
        setFavorites(favorites);
        favorites[i].bookmark = FolderBookmark::make(path);
        setFavorites(std::move(favorites));
        save();
        return;
    }
}

void DestinationStore::move(const std::set<qsizetype> &offsets, qsizetype destination)
{
    setFavorites(StoreRules::moveByOffsets(m_favorites, offsets, destination));
    save();
}

void DestinationStore::remove(const std::set<QUuid> &ids)
{
    if (ids.empty())
        return;
    QList<FavoriteDestination> favorites = m_favorites;
    favorites.removeIf([&](const FavoriteDestination &f) { return ids.count(f.id) > 0; });
    setFavorites(std::move(favorites));
    // Runs after the list has been replaced, so the new default is the first of the favorites that
    // remain.
    if (m_defaultID && ids.count(*m_defaultID))
        setDefaultID(m_favorites.isEmpty() ? std::nullopt : std::optional<QUuid>(m_favorites.first().id));
    if (m_lastUsedID && ids.count(*m_lastUsedID))
        setLastUsedID(std::nullopt);
    save();
}

// Returns true only if the path was added, by either route. An empty list that migrate() refuses
// means that a saved list was loaded and holds nothing; the added folder then also becomes the
// last used one, which takes a second save because add() doesn't set it.
bool DestinationStore::adoptLegacyDestination(const std::optional<QString> &path)
{
    if (!path || path->isEmpty() || favoriteForPath(path))
        return false;
    if (migrate(path))
        return true;
    const bool wasEmpty = m_favorites.isEmpty();
    const FavoriteDestination added = add(*path);
    if (wasEmpty) {
        setLastUsedID(added.id);
        save();
    }
    return true;
}

// Acts only when no saved file was found and the list is empty, so a list the user emptied isn't
// taken for a first start. With no other favorites the folder's name can't clash, so it is used
// directly.
bool DestinationStore::migrate(const std::optional<QString> &legacyPath)
{
    if (m_loadedSavedList || !m_favorites.isEmpty() || !legacyPath || legacyPath->isEmpty())
        return false;
    const FavoriteDestination favorite{QUuid::createUuid(), folderName(*legacyPath), *legacyPath,
                                       FolderBookmark::make(*legacyPath)};
    setFavorites({favorite});
    setDefaultID(favorite.id);
    setLastUsedID(favorite.id);
    save();
    return true;
}

void DestinationStore::drivesChanged()
{
    ++m_mountRevision;
    Q_EMIT mountRevisionChanged();
    // The signal is sent even with nothing to look for, so that a listener waiting for the end of
    // the look gets it.
    if (m_favorites.isEmpty()) {
        Q_EMIT movedFoldersLookedFor();
        return;
    }
    // The list and the check are captured by value, so the worker doesn't read members that may
    // change meanwhile. A `FolderExists` given to the constructor must therefore be callable from
    // another thread.
    DeviceWork::shared().run(
        this, [favorites = m_favorites, exists = m_folderExists] { return movedFolders(favorites, exists); },
        [this](const QList<Move> &moves) {
            applyMoves(moves);
            Q_EMIT movedFoldersLookedFor();
        });
}

QList<DestinationStore::Move> DestinationStore::movedFolders(const QList<FavoriteDestination> &favorites,
                                                             const FolderExists &folderExists)
{
    QList<Move> moves;
    QList<MountEntry> mounts;
    bool mountsRead = false;
    for (const FavoriteDestination &favorite : favorites) {
        if (!favorite.bookmark)
            continue;
        // A drive known by its UUID is looked for wherever it is mounted now: its old mount point may hold another
        // drive of its label, with a folder of the same name that is no favourite of the user's. Without one, only a
        // folder gone from its path is looked for.
        if (FolderBookmark::fileSystemUuid(*favorite.bookmark).isEmpty() && folderExists(favorite.path))
            continue;
        // The mount table is read at most once per look, and not at all if no favorite needs
        // resolving.
        if (!mountsRead) {
            mounts = MountTable::read();
            mountsRead = true;
        }
        const auto resolved = FolderBookmark::resolve(*favorite.bookmark, mounts);
        if (!resolved || resolved->path == favorite.path || !folderExists(resolved->path))
            continue;
        moves.append({favorite.id, favorite.path, resolved->path,
                      resolved->stale ? FolderBookmark::make(resolved->path, mounts) : std::nullopt});
    }
    return moves;
}

// A favorite the user changed or removed while the look was under way keeps what the user gave it.
void DestinationStore::applyMoves(const QList<Move> &moves)
{
    QList<FavoriteDestination> favorites = m_favorites;
    bool changed = false;
    for (const Move &move : moves) {
        for (FavoriteDestination &favorite : favorites) {
            if (favorite.id != move.id || favorite.path != move.from)
                continue;
            favorite.path = move.to;
            // A move without a bookmark keeps the old one, whether it wasn't stale or a new one
            // couldn't be made.
            if (move.bookmark)
                favorite.bookmark = move.bookmark;
            changed = true;
        }
    }
    if (!changed)
        return;
    // All moves are gathered in the copy first, so several moved folders cause one signal and one
    // write.
    setFavorites(std::move(favorites));
    save();
}

void DestinationStore::load()
{
    if (!m_file || !m_file->exists())
        return;
    // Set before reading, so a file that exists but can't be read still keeps migrate() from
    // treating this as a first start.
    m_loadedSavedList = true;
    const Expected<QJsonObject> root = m_file->read();
    if (!root) {
        setLastError(readMessage(root.error()));
        return;
    }
    const Expected<Contents> contents = decode(*root);
    if (!contents) {
        // Reading the JSON succeeded, so the file object can't tell by itself that the contents
        // were rejected.
        m_file->markUnreadable();
        setLastError(readMessage(contents.error()));
        return;
    }
    setFavorites(contents->favorites);
    std::optional<QUuid> defaultID = contents->defaultID;
    // A default id that names no favorite is replaced by the first one, in memory only until the
    // next save. The last used id is taken unchecked, since favorite() finds nothing for an
    // unknown one.
    const bool defaultKnown = defaultID && std::any_of(m_favorites.cbegin(), m_favorites.cend(),
                                                       [&](const FavoriteDestination &f) { return f.id == *defaultID; });
    if (!defaultKnown)
        defaultID = m_favorites.isEmpty() ? std::nullopt : std::optional<QUuid>(m_favorites.first().id);
    setDefaultID(defaultID);
    setLastUsedID(contents->lastUsedID);
}

// A store created without a file path lives in memory only. A successful write clears the last
// error, including one left by reading.
void DestinationStore::save()
{
    if (!m_file)
        return;
    QJsonArray list;
    for (const FavoriteDestination &favorite : m_favorites)
        list.append(encodeFavorite(favorite));
    QJsonObject root{{QStringLiteral("favorites"), list}};
    if (m_defaultID)
        root.insert(QStringLiteral("defaultID"), StoreJson::uuidText(*m_defaultID));
    if (m_lastUsedID)
        root.insert(QStringLiteral("lastUsedID"), StoreJson::uuidText(*m_lastUsedID));
    if (const Expected<void> saved = m_file->write(root); !saved)
        setLastError(saveMessage(saved.error()));
    else
        setLastError(QString());
}

// The comparison covers each field and the order, so a reordering also counts as a change. The
// member is assigned before the signal, so listeners read the new list.
void DestinationStore::setFavorites(QList<FavoriteDestination> favorites)
{
    if (favorites == m_favorites)
        return;
    m_favorites = std::move(favorites);
    Q_EMIT favoritesChanged();
}

void DestinationStore::setDefaultID(std::optional<QUuid> id)
{
    if (id == m_defaultID)
        return;
    m_defaultID = id;
    Q_EMIT defaultIDChanged();
}

void DestinationStore::setLastUsedID(std::optional<QUuid> id)
{
    if (id == m_lastUsedID)
        return;
    m_lastUsedID = id;
    Q_EMIT lastUsedIDChanged();
}

void DestinationStore::setLastError(QString error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}
