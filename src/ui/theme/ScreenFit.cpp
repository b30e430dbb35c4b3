/*
 * Works out top-left corners that keep a popup or window inside a screen's available geometry.
 * place only returns the point and leaves the move to its caller, while placeNewWindow and
 * keepOnScreen move the window themselves. When no screen is found, the wanted point comes back
 * unchanged or the window stays where it is.
 */
#include "ui/theme/ScreenFit.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ScreenFit {

QPoint place(const QWidget *anchor, QPoint wanted, QSize size)
{
    const QScreen *screen = QGuiApplication::screenAt(wanted);
    if (!screen && anchor)
        screen = anchor->screen();
    if (!screen)
        return wanted;
    const QRect area = screen->availableGeometry();
    QPoint at = wanted;
    // QRect's bottom() is the last row inside, hence the + 1. On rows 0 to 1079, a popup 200 high
    // wanted at 900 would end at 1100; with its anchor's top at 890 it goes to 686.
    if (anchor && at.y() + size.height() > area.bottom() + 1) {
        const int above = anchor->mapToGlobal(QPoint(0, 0)).y() - size.height() - 4;
        if (above >= area.top())
            at.setY(above);
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a popup wider than the area starts at its left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return at;
}

QSize outerSize(QWidget *popup)
{
    // Asking for the id creates the native window, without which windowHandle() can be null.
    popup->winId();
    const QWindow *window = popup->windowHandle();
    return window ? popup->size().grownBy(window->frameMargins()) : popup->size();
}

void placeNewWindow(QWidget *window)
{
    const QWidget *working = QApplication::activeWindow();
    if (working == window)
        working = nullptr;
    const QScreen *screen = working ? working->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame;
    if (working && working->windowHandle())
        frame = working->windowHandle()->frameMargins();
    const QRect area = screen->availableGeometry();
    const QSize outer = window->size().grownBy(frame);
    const int x = area.left() + std::max(0, (area.width() - outer.width()) / 2);
    // With 1080 free rows and a window 680 high, 400 are left over and 100 of them go above it.
    const int y = area.top() + std::max(0, (area.height() - outer.height()) / 4);
    window->move(std::min(x, std::max(area.left(), area.right() + 1 - outer.width())),
                 std::min(y, std::max(area.top(), area.bottom() + 1 - outer.height())));
}

void keepOnScreen(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    const QRect frame = window->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint at(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
                    std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        window->move(at);
}

} // namespace ScreenFit
