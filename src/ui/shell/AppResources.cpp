#include "ui/shell/AppResources.h"

#include <QFile>

// The resources live in a static library: nothing would pull their registration into the executable without this.
static void registerResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvel);
        return true;
    }();
    (void)registered;
}

namespace AppResources {

QString iconPath()
{
    registerResources();
    return QStringLiteral(":/orvel/orvel.svg");
}

QString acknowledgementsPath()
{
    registerResources();
    return QStringLiteral(":/orvel/Acknowledgements.txt");
}

QIcon appIcon()
{
    return QIcon(iconPath());
}

QIcon trayIcon()
{
    QIcon icon = appIcon();
    if (icon.pixmap(22, 22).isNull())
        icon = QIcon::fromTheme(QStringLiteral("user-home"));
    return icon;
}

} // namespace AppResources
