/*
 * Judges from names alone whether a folder looks like a camera card; no file is opened.
 * looksLikeCameraMedia() lists the root, drops hidden names and tries in turn the known folder
 * layouts, media extensions at the root, and media inside the first few folders. Listings go
 * through the given Lister, and a folder that cannot be listed counts as no evidence.
 */
#include "volumes/CameraMedia.h"

#include "platform/Text.h"
#include "scanning/MediaCategory.h"

#include <QFile>
#include <QSet>

#include <dirent.h>

namespace CameraMedia {

namespace {

constexpr qsizetype namesLooked = 300;
constexpr qsizetype foldersLooked = 12;

bool isMediaExtension(const QString &extension)
{
    const QString lower = Text::lowercased(extension);
    return MediaCategory::videoExtensions().contains(lower) || MediaCategory::photoExtensions().contains(lower)
           || MediaCategory::audioExtensions().contains(lower);
}

} // namespace

const QStringList &markerFolders()
{
    // Entries must be upper case, since names are uppercased before comparison and markers are
    // not. hasCameraFolders() handles one or two path parts and would ignore a third.
    static const QStringList markers{
        QStringLiteral("DCIM"),          QStringLiteral("PRIVATE/M4ROOT"), QStringLiteral("PRIVATE/AVCHD"),
        QStringLiteral("AVCHD"),         QStringLiteral("XDROOT"),         QStringLiteral("PRIVATE/XDROOT"),
        QStringLiteral("BPAV"),          QStringLiteral("CONTENTS"),       QStringLiteral("MP_ROOT"),
        QStringLiteral("CLIPS001"),      QStringLiteral("XFAVC"),          QStringLiteral("PRIVATE/PANA_GRP"),
        QStringLiteral("PRIVATE/CANON"), QStringLiteral("BLACKMAGIC"),
    };
    return markers;
}

std::optional<QStringList> diskList(const QString &folder, qsizetype limit)
{
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return std::nullopt;
    QStringList names;
    // A negative limit reads to the end. With 0 the folder is still opened, so a missing one gives
    // nullopt, not an empty list.
    while (limit < 0 || names.size() < limit) {
        const dirent *entry = ::readdir(directory);
        if (!entry)
            break;
        const QByteArrayView name(entry->d_name);
        // Skipped before being added, so these two do not count towards the limit.
        if (name == QByteArrayView(".") || name == QByteArrayView(".."))
            continue;
        // Decoded at once because the next readdir() may overwrite the entry.
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(directory);
    return names;
}

QString pathExtension(const QString &name)
{
    // "A.B.MOV" gives "MOV"; "CLIP." gives an empty string, just like a name without a dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool hasCameraFolders(const QString &root, const QStringList &visible, const Lister &list)
{
    QSet<QString> upper;
    for (const QString &name : visible)
        upper.insert(Text::uppercased(name));

    for (const QString &marker : markerFolders()) {
        const QStringList parts = marker.split(u'/', Qt::SkipEmptyParts);
        if (parts.size() == 1) {
            if (upper.contains(marker))
                return true;
            continue;
        }
        // Only the first visible folder of that name is looked into.
        const auto folder = std::find_if(visible.cbegin(), visible.cend(),
                                         [&](const QString &name) { return Text::uppercased(name) == parts[0]; });
        if (folder == visible.cend())
            continue;
        // Read without a limit, so a marker late in the listing is still found. PRIVATE is listed
        // anew for each of its five markers until one matches.
        const std::optional<QStringList> inside = list(root + u'/' + *folder, -1);
        if (!inside)
            continue;
        for (const QString &name : *inside) {
            if (Text::uppercased(name) == parts[1])
                return true;
        }
    }
    return false;
}

bool looksLikeCameraMedia(const QString &root, const Lister &list)
{
    const std::optional<QStringList> names = list(root, -1);
    if (!names)
        return false;
    QStringList visible;
    for (const QString &name : *names) {
        if (!name.startsWith(u'.'))
            visible.append(name);
    }
    if (hasCameraFolders(root, visible, list))
        return true;

    // first() must not be asked for more names than there are, hence the minimum.
    for (const QString &name : visible.first(std::min(namesLooked, visible.size()))) {
        if (isMediaExtension(pathExtension(name)))
            return true;
    }
    // Media one folder down; a name with an extension is taken for a file and never listed.
    for (const QString &name : visible.first(std::min(foldersLooked, visible.size()))) {
        // A skipped name still uses up one of the twelve places.
        if (!pathExtension(name).isEmpty())
            continue;
        const std::optional<QStringList> inside = list(root + u'/' + name, namesLooked);
        if (!inside)
            continue;
        // Capped again because a Lister passed in may return more than its limit.
        for (const QString &child : inside->first(std::min(namesLooked, inside->size()))) {
            if (!child.startsWith(u'.') && isMediaExtension(pathExtension(child)))
                return true;
        }
    }
    return false;
}

} // namespace CameraMedia
