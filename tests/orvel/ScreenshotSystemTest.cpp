// The real executable on a real X server (Xvfb): its first window is found by its name among the server's windows,
// its File menu opened with the pointer, and the screen saved as main-window.png in the test's working folder.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <optional>

// libXtst's fake input, declared here: the library ships without its header on this system.
extern "C" {
int XTestFakeMotionEvent(Display *display, int screen, int x, int y, unsigned long delay);
int XTestFakeButtonEvent(Display *display, unsigned int button, Bool press, unsigned long delay);
}

namespace {

constexpr int waitMsecs = 30000;


QString textProperty(Display *display, Window window, const char *name)
{
    const Atom property = XInternAtom(display, name, False);
    Atom type = None;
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
    if (children)
        XFree(children);
    return windows;
}

std::optional<Window> windowWithRole(Display *display, const QString &role)
{
    for (Window window : viewableTopLevels(display)) {
        if (textProperty(display, window, "WM_WINDOW_ROLE") == role)
            return window;
    }
    return std::nullopt;
}

QImage grab(Display *display, Window window, int width, int height)
{
    XImage *image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return result;
}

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
    XvfbServer server(QStringLiteral("1280x800"));
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    Display *display = server.connection();
    ASSERT_NE(display, nullptr);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    QProcess orvel;
    orvel.setProcessEnvironment(env);
    orvel.setProcessChannelMode(QProcess::ForwardedChannels);
    orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {QStringLiteral("--no-onboarding")});

    std::optional<Window> main;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(main = windowWithRole(display, QStringLiteral("main"))); }, waitMsecs));
    EXPECT_EQ(textProperty(display, *main, "_NET_WM_NAME"), QStringLiteral("Orvel"));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, *main, &attributes));
    EXPECT_EQ(QSize(attributes.width, attributes.height), QSize(1080, 660));

    // Drawn: the menu bar along the top has its titles.
    const QRect menuBar(0, 0, 200, 20);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return distinctColours(grab(display, *main, attributes.width, attributes.height), menuBar) > 4; },
        waitMsecs));

    // The File menu, opened by a click on its title, is a window of its own over the main window.
    const qsizetype windowsBefore = viewableTopLevels(display).size();
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, *main, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x + 16, y + 10, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewableTopLevels(display).size() == windowsBefore + 1; }, waitMsecs));

    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    ASSERT_TRUE(XGetWindowAttributes(display, root, &screen));
    const QImage shot = grab(display, root, screen.width, screen.height);
    ASSERT_FALSE(shot.isNull());
    const QString path = QDir::current().filePath(QStringLiteral("main-window.png"));
    EXPECT_TRUE(shot.copy(QRect(x, y, attributes.width, attributes.height)).save(path));
    std::printf("Screenshot: %s\n", qPrintable(path));

    ::kill(pid_t(orvel.processId()), SIGTERM);
    ASSERT_TRUE(orvel.waitForFinished(waitMsecs));
    EXPECT_EQ(orvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvel.exitCode(), 0);
}

} // namespace
