/*
 * Finds the main window afresh on each call instead of keeping a pointer, so a closed or replaced
 * window leaves nothing stale behind.
 */
#include "ui/shell/WindowAccess.h"

#include <QApplication>
#include <QWidget>

QWidget *WindowAccess::window()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (widget->isWindow() && widget->isVisible() && widget->objectName().startsWith(QStringLiteral("main")))
            return widget;
    }
    return nullptr;
}

void WindowAccess::show(bool activate) const
{
    QWidget *main = window();
    if (!main) {
        if (openAction)
            openAction();
        // Looked up again because openAction returns nothing; it may also have left no visible
        // window.
        main = window();
        if (!main)
            return;
    }
    if (main->isMinimized())
        main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    main->raise();
    if (activate)
        main->activateWindow();
}

void WindowAccess::showSettings() const
{
    if (openSettingsAction)
        openSettingsAction();
    else
        show(true);
}
