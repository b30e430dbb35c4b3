/*
 * Works out what a file manager should show for a set of files, then asks for it. target() only
 * handles paths: a single file is selected, several lead to their deepest shared folder, or to the
 * destination when that folder is too general. show() passes the result to FileManagerBus, along
 * with a function that opens the folder through DesktopOpener.
 */
#include "ui/main/FinderReveal.h"

#include "platform/FileManagerBus.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace FinderReveal {

namespace {

// "/media/card" becomes "/", "media", "card". The root is a part of its own, so two absolute paths
// share at least one part.
QStringList components(const QString &folder)
{
    QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    if (folder.startsWith(u'/'))
        parts.prepend(QStringLiteral("/"));
    return parts;
}

QString joined(const QStringList &parts)
{
    if (parts.isEmpty())
        return QString();
    // A plain join would double the first slash. The root alone still gives "/".
    if (parts.first() == QStringLiteral("/"))
        return u'/' + parts.mid(1).join(u'/');
    return parts.join(u'/');
}

// The folder that holds mount points, or a mount point directly inside one: nothing more specific than a disk.
bool isVolumeLevel(const QStringList &prefix, const QStringList &containers)
{
    for (const QString &container : containers) {
        const QStringList inner = components(container);
        // For "/media" this lets through "/media" and "/media/card" but not "/media/card/DCIM". It
        // also keeps std::equal from reading past the end of a shorter prefix.
        if (prefix.size() < inner.size() || prefix.size() > inner.size() + 1)
            continue;
        if (std::equal(inner.cbegin(), inner.cend(), prefix.cbegin()))
            return true;
    }
    return false;
}

QString userName()
{
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QStringList mountContainers()
{
    QStringList containers{QStringLiteral("/media"), QStringLiteral("/mnt")};
    const QString user = userName();
    // An empty name would add no folder of its own, and a slash in it would add extra levels.
    if (!user.isEmpty() && !user.contains(u'/')) {
        containers.append(QStringLiteral("/media/") + user);
        containers.append(QStringLiteral("/run/media/") + user);
    }
    return containers;
}

std::optional<Target> target(const QStringList &files, const std::optional<QString> &destination,
                             const QStringList &containers)
{
    QStringList cleaned;
    for (const QString &file : files)
        cleaned.append(QDir::cleanPath(file));
    // Sorting brings equal paths together for unique(), so one file listed twice still counts as a
    // single file to select.
    std::sort(cleaned.begin(), cleaned.end());
    cleaned.erase(std::unique(cleaned.begin(), cleaned.end()), cleaned.end());

    if (cleaned.size() == 1)
        return Target{Target::select, cleaned.first()};
    const std::optional<QString> folder =
        destination ? std::optional<QString>(QDir::cleanPath(*destination)) : std::nullopt;
    if (cleaned.isEmpty()) {
        if (folder)
            return Target{Target::open, *folder};
        return std::nullopt;
    }

    // Whole parts are compared: "/mnt/a/x/1.mov" and "/mnt/a/y/2.mov" leave "/mnt/a". With "/mnt"
    // among the containers that is volume level, so the destination is opened if there is one.
    QStringList prefix = components(QFileInfo(cleaned.first()).path());
    for (qsizetype i = 1; i < cleaned.size(); ++i) {
        const QStringList parts = components(QFileInfo(cleaned.at(i)).path());
        qsizetype same = 0;
        while (same < prefix.size() && same < parts.size() && prefix.at(same) == parts.at(same))
            ++same;
        prefix.resize(same);
    }
    const QString common = joined(prefix);
    // One part is the bare root; none means relative paths with nothing in common. Then `common`
    // is empty, and without a destination show() turns the target down.
    if (prefix.size() <= 1 || isVolumeLevel(prefix, containers))
        return Target{Target::open, folder ? *folder : common};
    return Target{Target::open, common};
}

bool show(const std::optional<Target> &target, const QDBusConnection &bus,
          std::function<void(const QString &folder)> notShown, DesktopOpener::Open open, std::function<void()> shown)
{
    if (!target || target->path.isEmpty())
        return false;
    const QString folder = target->kind == Target::select ? QFileInfo(target->path).path() : target->path;
    // `shown` is copied while the other two are moved, because it is passed on again below.
    auto openFolder = [folder, notShown = std::move(notShown), open = std::move(open), shown] {
        const auto answered = [folder, notShown, shown](bool opened) {
            if (!opened && notShown)
                notShown(folder);
            else if (opened && shown)
                shown();
        };
        const QUrl url = QUrl::fromLocalFile(folder);
        if (open)
            open(url, answered);
        else
            DesktopOpener::open(url, answered);
    };
    if (target->kind == Target::select)
        FileManagerBus::showItems({target->path}, openFolder, bus, shown);
    else
        FileManagerBus::showFolders({target->path}, openFolder, bus, shown);
    // True means only that the request was made; the outcome is reported through the callbacks.
    return true;
}

} // namespace FinderReveal
