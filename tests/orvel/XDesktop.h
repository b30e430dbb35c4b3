#pragma once

// What a user's hands and eyes do on an X desktop, for the system tests that drive Orvel through a real X server with a
// window manager: find a client window by its name or role, read where it is, grab what the screen shows, click and
// type through the server's test extension. Included after gtest (Xlib defines macros that gtest uses as names), by
// the system tests alone: only their program links Xlib and libXtst.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

// libXtst's fake input, declared here: the library ships without its header on this system.
extern "C" {
int XTestFakeMotionEvent(Display *display, int screen, int x, int y, unsigned long delay);
int XTestFakeButtonEvent(Display *display, unsigned int button, Bool press, unsigned long delay);
int XTestFakeKeyEvent(Display *display, unsigned int keycode, Bool press, unsigned long delay);
}

namespace XDesktop {

inline QString textProperty(Display *display, Window window, const char *name)
{
    const Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success
        || !data)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    XFree(data);
    return text;
}

// A list of windows the window manager keeps on the root window.
inline QList<Window> rootWindowList(Display *display, const char *name)
{
    const Atom list = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QList<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success
        && data) {
        const auto *ids = reinterpret_cast<const Window *>(data);
        for (unsigned long i = 0; i < count; ++i)
            windows << ids[i];
    }
    if (data)
        XFree(data);
    return windows;
}

// The windows the window manager manages, oldest first.
inline QList<Window> clients(Display *display)
{
    return rootWindowList(display, "_NET_CLIENT_LIST");
}

// The same from the bottom of the stack to its top.
inline QList<Window> stacking(Display *display)
{
    return rootWindowList(display, "_NET_CLIENT_LIST_STACKING");
}

// The window the window manager has made active (_NET_ACTIVE_WINDOW); 0 when none.
inline Window activeWindow(Display *display)
{
    const QList<Window> active = rootWindowList(display, "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

inline bool isViewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The managed window on screen with that title (_NET_WM_NAME).
inline std::optional<Window> clientNamed(Display *display, const QString &title)
{
    for (Window window : clients(display))
        if (textProperty(display, window, "_NET_WM_NAME") == title && isViewable(display, window))
            return window;
    return std::nullopt;
}

// The window's inside (without the frame the window manager draws) in screen coordinates.
inline QRect clientRect(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// The window with its frame: the outermost window below the root that holds it.
inline QRect frameRect(Display *display, Window window)
{
    Window root = 0, parent = 0, current = window;
    Window *children = nullptr;
    unsigned int count = 0;
    while (XQueryTree(display, current, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        current = parent;
    }
    return clientRect(display, current);
}

inline QRect screenRect(Display *display)
{
    return QRect(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
}

// What the screen shows in `area` (screen coordinates).
inline QImage grab(Display *display, const QRect &area)
{
    const QRect inside = area & screenRect(display);
    if (inside.isEmpty())
        return {};
    XImage *image = XGetImage(display, DefaultRootWindow(display), inside.x(), inside.y(), unsigned(inside.width()),
                              unsigned(inside.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(inside.size(), QImage::Format_RGB32);
    for (int y = 0; y < inside.height(); ++y)
        for (int x = 0; x < inside.width(); ++x)
            result.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return result;
}

// A click with the first button at `at`. Leave the pointer there until the click has shown its effect: when a move
// followed at once, the application (Qt on xcb) was handed the release at the place moved to, and a button took the
// click for a press dragged off it.
inline void click(Display *display, QPoint at)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), at.x(), at.y(), 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
}

} // namespace XDesktop
