#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>

// What ships inside the executable: the application icon and the acknowledgements.
namespace AppResources {

// Resource paths (":/…").
QString iconPath();
QString acknowledgementsPath();

// The application icon, drawn from its SVG at any size.
QIcon appIcon();
// The icon for the tray: the application icon, or the desktop's home icon when it cannot be drawn.
QIcon trayIcon();

} // namespace AppResources
