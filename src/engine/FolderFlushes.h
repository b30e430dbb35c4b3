#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Which folder flushes make the final names of copies durable. A name is durable once the folder holding it has been
// flushed after the name appeared, and, for every folder the offload created above it, that folder's parent has been
// flushed after the creation. Folders are paths relative to the destination root; "" is the root itself.
namespace FolderFlushes {

// A folder created in this run whose parent has not been flushed since.
struct Created
{
    QString path;
    QString parent;
    friend bool operator==(const Created &, const Created &) = default;
};

// The folders to flush, each once, after copies took their final names in `finalFolders`.
QStringList needed(const QStringList &finalFolders, const QList<Created> &unflushed);

// For a copy in `finalFolder`, the folder among `failed` whose flush it needed; nullopt when its name is durable.
std::optional<QString> failedFor(const QString &finalFolder, const QList<Created> &unflushed,
                                 const QSet<QString> &failed);

} // namespace FolderFlushes
