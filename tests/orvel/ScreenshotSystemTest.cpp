// The real executable on a real X server (Xvfb): its first window is found by its name among the server's windows,
// its File menu opened with the pointer, and the screen saved as main-window.png where ORVEL_SCREENSHOT_DIR says.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "support/Screenshots.h"
#include "ScreenChild.h"
#include "XDesktop.h"
#include "XvfbServer.h"
#include "support/HangLimit.h"

#include <csignal>
#include <optional>

namespace {

// Only direct children of the root that are mapped count, so windows a toolkit creates but never
// shows are left out. XQueryTree lists them from bottom to top; a failed query gives an empty
// list.
QList<Window> viewableTopLevels(Display *display)
{
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QList<Window> windows;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            windows << children[i];
    }
    // The array belongs to the caller, and is null when the root has no children.
    if (children)
        XFree(children);
    return windows;
}

// No match is an ordinary answer while the application is still starting, so a caller can poll
// with it.
std::optional<Window> windowWithRole(Display *display, const QString &role)
{
    for (Window window : viewableTopLevels(display)) {
        if (XDesktop::textProperty(display, window, "WM_WINDOW_ROLE") == role)
            return window;
    }
    return std::nullopt;
}

// The rectangle starts at the window's own origin and must lie inside the window. A null image
// means the server gave no pixels.
QImage grab(Display *display, Window window, int width, int height)
{
    XImage *image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(width, height, QImage::Format_RGB32);
    // The server's pixel may leave the top byte zero, which QRgb reads as alpha, so it is set to
    // opaque: 0x00336699 becomes 0xff336699.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return result;
}

// QRect's bottom and right are inclusive, hence the <=: a 200 by 20 area at the origin covers x 0
// to 199 and y 0 to 19.
int distinctColours(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST(MainWindowOnX11, TheFirstWindowIsTheMainWindowWithItsMenus)
{
    // Declared before the process, so it is destroyed after it: an assertion that returns early
    // ends the application while its display still exists.
    XvfbServer server(QStringLiteral("1280x800"));
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    Display *display = server.connection();
    ASSERT_NE(display, nullptr);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess orvel;
    orvel.setProcessEnvironment(newUserOnDisplay(server.display(), home.path()));
    orvel.setProcessChannelMode(QProcess::ForwardedChannels);
    orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {QStringLiteral("--no-onboarding")});

    std::optional<Window> main;
    // The condition also stores the window it finds, which the rest of the test uses.
    ASSERT_TRUE(waitUntil([&] { return bool(main = windowWithRole(display, QStringLiteral("main"))); }));
    EXPECT_EQ(XDesktop::textProperty(display, *main, "_NET_WM_NAME"), QStringLiteral("Orvel"));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, *main, &attributes));
    EXPECT_EQ(QSize(attributes.width, attributes.height), QSize(1080, 660));

    // Drawn: the menu bar along the top has its titles.
    const QRect menuBar(0, 0, 200, 20);
    // A window can be mapped before it is painted. A flat background has one colour, while titles
    // add several shades.
    ASSERT_TRUE(waitUntil(
        [&] { return distinctColours(grab(display, *main, attributes.width, attributes.height), menuBar) > 4; }));

    // The File menu, opened by a click on its title, is a window of its own over the main window.
    const qsizetype windowsBefore = viewableTopLevels(display).size();
    int x = 0, y = 0;
    Window child = 0;
    // Clicks take root coordinates: with the window's origin at (100, 70), the click lands at
    // (116, 80).
    XTranslateCoordinates(display, *main, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XDesktop::click(display, QPoint(x + 16, y + 10));
    EXPECT_TRUE(waitUntil([&] { return viewableTopLevels(display).size() == windowsBefore + 1; }));

    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    ASSERT_TRUE(XGetWindowAttributes(display, root, &screen));
    // The root is grabbed, not the main window, so that the menu's separate window is in the
    // picture; the copy below crops it to the main window's rectangle.
    const QImage shot = grab(display, root, screen.width, screen.height);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(saveScreenshot(shot.copy(QRect(x, y, attributes.width, attributes.height)), QStringLiteral("main-window.png")));

    ::kill(pid_t(orvel.processId()), SIGTERM);
    ASSERT_TRUE(orvel.waitForFinished(HangLimit::msecs));
    // SIGTERM's default action would count as a crash exit, so this passes only if the application
    // handles the signal and quits by itself.
    EXPECT_EQ(orvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvel.exitCode(), 0);
}

} // namespace
