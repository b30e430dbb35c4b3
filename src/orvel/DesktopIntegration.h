#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What makes the desktop show Orvel by name and icon: the application's desktop entry and its icon, installed for the
// user (~/.local/share/applications/orvel.desktop and ~/.local/share/icons/hicolor/scalable/apps/orvel.svg, following
// XDG_DATA_HOME). Each file is written atomically, and only when it is missing or differs from what this executable
// would write, so a moved build fixes its entry at its next start.
namespace DesktopIntegration {

inline constexpr char desktopFileName[] = "orvel"; // without ".desktop"; also the icon's name

struct Paths
{
    QString desktopEntry;
    QString icon;
};

// The user's files under `dataHome` ($XDG_DATA_HOME by default).
Paths userPaths(const QString &dataHome = {});

// The entry that starts `executable`.
QByteArray desktopEntry(const QString &executable);

// Writes the entry and the icon where they differ; returns the paths written. Does file work: call it off the main
// thread.
Expected<QStringList> install(const Paths &paths, const QByteArray &entry, const QByteArray &icon);

} // namespace DesktopIntegration
