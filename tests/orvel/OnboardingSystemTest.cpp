// The real executable on a real X server (Xvfb), started with empty XDG folders as on a new account: the first-run
// wizard is the first window it maps, and the main window is mapped only once the wizard is closed.
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "ScreenChild.h"
#include "XvfbServer.h"
#include "support/HangLimit.h"

#include <X11/Xlib.h>

namespace {

// A window can be gone by the time the test asks for its name: the server answers BadWindow, which Xlib's own handler
// would turn into the end of the test program. Such an answer only means the window no longer exists.
int tolerateErrors(Display *, XErrorEvent *)
{
    return 0;
}

// What the server did to the top-level windows, in its own order, as the test reads its events: each map and unmap,
// and the marks the test made on the root window. Qt puts its frame-less windows straight under the root when no
// window manager runs. A window is named as its map is read; one destroyed before then is named by its id.
class ServerLog
{
public:
    explicit ServerLog(Display *display)
        : m_display(display), m_previousHandler(XSetErrorHandler(tolerateErrors)),
          m_mark(XInternAtom(display, "ORVEL_TEST_MARK", False))
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | PropertyChangeMask);
        XSync(display, False);
    }
    ~ServerLog()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previousHandler);
    }
    ServerLog(const ServerLog &) = delete;
    ServerLog &operator=(const ServerLog &) = delete;

    // Takes every event of what the server has done so far.
    void read()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify && !event.xmap.send_event) {
                const QString name = nameOf(event.xmap.window);
                m_names.insert(event.xmap.window, name);
                m_entries << QStringLiteral("map ") + name;
            } else if (event.type == UnmapNotify && !event.xunmap.send_event) {
                m_entries << QStringLiteral("unmap ")
                                 + m_names.value(event.xunmap.window, QString::number(event.xunmap.window, 16));
            } else if (event.type == PropertyNotify && event.xproperty.atom == m_mark) {
                m_entries << QStringLiteral("mark");
            }
        }
    }

    // A mark in the server's order of events: what comes before it in the log happened before the requests that
    // follow it in the same flush.
    void mark()
    {
        const unsigned char none = 0;
        XChangeProperty(m_display, DefaultRootWindow(m_display), m_mark, XA_CARDINAL, 8, PropModeReplace, &none, 1);
    }

    const QStringList &entries() const { return m_entries; }
    QString text() const { return m_entries.join(u", "); }
    Window windowNamed(const QString &name) const { return m_names.key(name, 0); }

private:
    QString nameOf(Window window)
    {
        char *text = nullptr;
        if (!XFetchName(m_display, window, &text) || !text)
            return QStringLiteral("gone ") + QString::number(window, 16);
        const QString name = QString::fromUtf8(text);
        XFree(text);
        return name;
    }

    Display *m_display;
    XErrorHandler m_previousHandler;
    Atom m_mark;
    QHash<Window, QString> m_names;
    QStringList m_entries;
};

// Asks a window to close as a window manager's close button does.
void askToClose(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

} // namespace

// Everything mapped before the test closes the wizard is the wizard: the main window never shows, not for a moment,
// before the wizard ends, and it comes up once it has.
TEST(OnboardingSystem, ANewAccountSeesTheWizardAndNotTheMainWindow)
{
    XvfbServer server(QStringLiteral("1600x1000"));
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    Display *display = server.connection();
    ASSERT_NE(display, nullptr);
    ServerLog log(display);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess orvel;
    orvel.setProcessEnvironment(newUserOnDisplay(server.display(), home.path()));
    orvel.setProcessChannelMode(QProcess::ForwardedChannels);
    orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {});
    ASSERT_TRUE(orvel.waitForStarted(HangLimit::msecs));

    const QString wizard = QStringLiteral("Welcome to Orvel");
    const QString main = QStringLiteral("Orvel");
    ASSERT_TRUE(waitUntil(
        [&] {
            log.read();
            return log.entries().contains(u"map " + wizard);
        }))
        << "the wizard did not come up; the server's log: " << log.text().toStdString();
    const Window wizardWindow = log.windowNamed(wizard);
    ASSERT_NE(wizardWindow, Window(0));

    // The mark goes to the server before the close request, so every map before it came before the wizard ended.
    log.mark();
    askToClose(display, wizardWindow);
    ASSERT_TRUE(waitUntil(
        [&] {
            log.read();
            return log.entries().contains(u"map " + main);
        }))
        << "the main window did not come up after the wizard closed; the server's log: " << log.text().toStdString();

    const QStringList &entries = log.entries();
    const qsizetype closed = entries.indexOf(QStringLiteral("mark"));
    ASSERT_GE(closed, 0);
    for (qsizetype i = 0; i < closed; ++i)
        EXPECT_TRUE(!entries[i].startsWith(u"map ") || entries[i] == u"map " + wizard)
            << "mapped before the wizard ended: " << entries[i].toStdString()
            << "; the server's log: " << log.text().toStdString();
    EXPECT_GT(entries.indexOf(u"map " + main), closed) << log.text().toStdString();

    orvel.terminate();
    EXPECT_TRUE(orvel.waitForFinished(HangLimit::msecs));
}
