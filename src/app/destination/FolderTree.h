#pragma once

#include "engine/NamingContext.h"
#include "engine/PlannedFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One folder of the tree an offload will create below the destination, built from the plan.
struct FolderNode
{
    QString name;   // as spelled by the first planned file that passes through it; the root: the caller's name
    QString path;   // below the destination, names joined by "/"; "" for the root
    int depth = 0;  // 0 for the root
    QList<FolderNode> children; // display order: by name as a file manager sorts, role folders last
    QList<PlannedFile> files;   // the files planned right here, in plan order
    bool isRoleFolder = false;   // a leaf "Proxies" or "Sidecars" holding only such companions
    bool isFormatFolder = false; // a leaf per-format folder holding only main files put there for their format

    const QString &id() const { return path; }
    qsizetype fileCount() const;
    // This folder's path, then every folder below it, depth first.
    QStringList allPaths() const;
    // This folder or the one below it at `path`; null when the tree has none.
    const FolderNode *node(const QString &path) const;

    friend bool operator==(const FolderNode &, const FolderNode &) = default;
};

namespace FolderTree {

// The tree of the plan's folders. Folder names that differ only in letter case are one folder, as on the card file
// systems that offloads usually land on; the first spelling met wins.
FolderNode build(const QString &rootName, const QList<PlannedFile> &plan);
// Names the root of a tree built before its destination was known (a tree made on a worker is named when shown).
void name(FolderNode &root, const QString &rootName);

// The file the panel shows the names with: the plan's first main video, else its first main file, else its first
// file. On a card of thousands of photos the clips come last, so it is looked for once per plan.
std::optional<PlannedFile> example(const QList<PlannedFile> &plan);

// The folders on disk that the plan does not use, hidden ones left out, sorted as a file manager does.
QStringList otherFolders(const QStringList &onDisk, const QStringList &planned);

// The positions of the template's levels that make a folder (with quick dump, levels of nothing but the project
// are left out).
QList<int> levelIndices(const QString &folderTemplate, bool quickDump);

// What one piece of a level becomes for a file; none when the piece is not a usable folder template.
std::optional<QString> render(const QString &piece, const Clip &file, const NamingContext &context);

// Names in the order a file manager lists them: ignoring case, numbers by value ("Day 2" before "Day 10").
bool lessByName(const QString &a, const QString &b);

} // namespace FolderTree
