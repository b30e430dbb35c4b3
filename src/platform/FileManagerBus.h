#pragma once

#include <QDBusConnection>
#include <QStringList>

#include <functional>

// Asks the desktop's file manager, through its org.freedesktop.FileManager1 D-Bus interface, to show files selected in
// a window or to open folders. Never blocks: the call goes out asynchronously, and when no file manager answers (none
// is installed, or it refuses) `fallback` runs on the caller's thread, as soon as the bus answers; when it takes the
// request, `shown` runs instead. Items travel as file URIs built from paths, so
// names holding '#', '?' or spaces reach the file manager unchanged.
namespace FileManagerBus {

inline constexpr char service[] = "org.freedesktop.FileManager1";
inline constexpr char path[] = "/org/freedesktop/FileManager1";
inline constexpr char interface[] = "org.freedesktop.FileManager1";

// The file URI of an absolute path.
QString uri(const QString &absolutePath);

// Shows each file selected in its folder.
void showItems(const QStringList &absolutePaths, std::function<void()> fallback,
               const QDBusConnection &bus = QDBusConnection::sessionBus(), std::function<void()> shown = {});
// Opens each folder.
void showFolders(const QStringList &absolutePaths, std::function<void()> fallback,
                 const QDBusConnection &bus = QDBusConnection::sessionBus(), std::function<void()> shown = {});

} // namespace FileManagerBus
