#pragma once

#include "scanning/Clip.h"
#include "scanning/FileRules.h"
#include "scanning/MediaCategory.h"

#include <QList>
#include <QSet>
#include <QStringList>

// Turns a mounted card into its clips with one walk. Blocks on the file system: never call it on the main thread.
namespace ClipScanner {

struct Result
{
    QList<Clip> clips;  // regular files of the wanted categories, by relative path in code-point order
    QStringList ignored; // files and folders set aside as junk or by the ignore patterns, sorted; nothing beneath a
                         // folder that was set aside
    // What may hold footage yet could not be taken as a clip: folders that could not be opened or listed, entries
    // whose attributes could not be read, and names that are not valid UTF-8 (these are in `ignored` too). A card
    // with anything here must not be treated as fully offloaded.
    QStringList unreadable;

    friend bool operator==(const Result &, const Result &) = default;
};

// Walks `volumePath` without following symbolic links; junk and ignored folders are listed once and not entered.
// Only the ignore patterns of `rules` are used. Never fails: a volume that cannot be opened gives an empty result.
Result scanReport(const QString &volumePath, const QSet<MediaCategory> &categories, const FileRules &rules);

// A name starting with ".", one of the junk names in any case, or a disk image.
bool isJunk(const QString &name);
const QSet<QString> &junkNames();      // lower case
const QSet<QString> &junkExtensions(); // lower case, no dot

// `file` relative to `root`, both standardised; the file's last component when it does not lie beneath the root.
QString relativePath(const QString &file, const QString &root);

} // namespace ClipScanner
