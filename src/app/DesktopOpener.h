#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a file or folder with the desktop's default handler and says whether that worked. Through xdg-open, started
// with an argument list, whose exit status tells when nothing handles the address: QDesktopServices starts it
// detached and reports only that it started. Without xdg-open, QDesktopServices answers. `done` runs once, on the
// main thread; a handler started in the foreground answers when it ends.
namespace DesktopOpener {

using Open = std::function<void(const QUrl &url, std::function<void(bool opened)> done)>;

// `program`: the xdg-open to run, looked up in PATH when it is not a path.
void open(const QUrl &url, std::function<void(bool opened)> done, const QString &program = QStringLiteral("xdg-open"));

} // namespace DesktopOpener
