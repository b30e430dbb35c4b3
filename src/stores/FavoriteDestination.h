#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>

// A favorite destination folder: a label, the folder's path as the user gave it, and what lets a moved folder be
// found again (see FolderBookmark).
struct FavoriteDestination
{
    QUuid id;
    QString name;                      // as given; may be empty or padded
    QString path;                      // as given when added or last changed; not normalized
    std::optional<QByteArray> bookmark;

    // The name without surrounding spaces, else the folder's own name.
    QString displayName() const;

    friend bool operator==(const FavoriteDestination &, const FavoriteDestination &) = default;
};

inline size_t qHash(const FavoriteDestination &favorite, size_t seed = 0)
{
    return qHashMulti(seed, favorite.id, favorite.name, favorite.path, favorite.bookmark.value_or(QByteArray()),
                      favorite.bookmark.has_value());
}
