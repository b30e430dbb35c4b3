#pragma once

#include "app/DesktopOpener.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Shows the copies of an offload in the desktop's file manager: a single copy selected in its folder, else the
// deepest folder holding them all, or the destination when all they share is a mount point or the folder that holds
// mount points.
namespace FinderReveal {

struct Target
{
    enum Kind {
        select, // show this file selected in its folder
        open,   // open this folder
    };
    Kind kind = open;
    QString path;

    friend bool operator==(const Target &, const Target &) = default;
};

// The folders removable volumes are mounted in for the current user: /media, /media/<user>, /run/media/<user> and
// /mnt.
QStringList mountContainers();

// What to show for the copied files and the destination folder; none when there is nothing to show. Paths are
// cleaned ("." and ".." removed, links left as they are) and counted once.
std::optional<Target> target(const QStringList &files, const std::optional<QString> &destination,
                             const QStringList &containers = mountContainers());

// Hands the target to the file manager over D-Bus; without one, opens the folder (a file's own folder) with the
// desktop's default handler (`open`, DesktopOpener when empty). When that fails too, `notShown` runs with the folder,
// so that the user can be told where to look; when either shows it, `shown` runs. Each answer comes as soon as the bus
// or the opener gives it, never waited for. False when there is nothing to show (and nothing is asked).
bool show(const std::optional<Target> &target, const QDBusConnection &bus = QDBusConnection::sessionBus(),
          std::function<void(const QString &folder)> notShown = {}, DesktopOpener::Open open = {},
          std::function<void()> shown = {});

} // namespace FinderReveal
