// The real executable on a real X server (Xvfb), started with empty XDG folders as on a new account: the first-run
// wizard's window comes up first and the main window only once the wizard is closed.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "ScreenChild.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>

namespace {

constexpr int waitMsecs = 30000;


// The top-level windows the server maps and unmaps, in order, as the test reads its events. Qt puts its own
// frame-less windows straight under the root when no window manager runs.
class MapLog
{
public:
    explicit MapLog(Display *display) : m_display(display)
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }

    // Takes every event the server has sent so far.
    void read()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify)
                m_entries << QStringLiteral("map ") + name(event.xmap.window);
            else if (event.type == UnmapNotify)
                m_entries << QStringLiteral("unmap ") + name(event.xunmap.window);
        }
    }
    bool contains(const QString &entry) const { return m_entries.contains(entry); }
    const QStringList &entries() const { return m_entries; }

    Window find(const QString &title)
    {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            for (unsigned int i = 0; i < count && !found; ++i)
                if (name(children[i]) == title)
                    found = children[i];
        if (children)
            XFree(children);
        return found;
    }

private:
    QString name(Window window)
    {
        char *text = nullptr;
        if (!XFetchName(m_display, window, &text) || !text)
            return QStringLiteral("0x") + QString::number(window, 16);
        const QString result = QString::fromUtf8(text);
        XFree(text);
        return result;
    }

    Display *m_display;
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
    XFlush(display);
}

} // namespace

// The wizard is the first window a new account sees: the main window is never mapped, not even for a moment,
// until the wizard is closed, and then it comes up.
TEST(OnboardingSystem, ANewAccountSeesTheWizardAndNotTheMainWindow)
{
    XvfbServer server(QStringLiteral("1600x1000"));
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    Display *display = server.connection();
    ASSERT_NE(display, nullptr);
    MapLog log(display);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess orvel;
    orvel.setProcessEnvironment(newUserOnDisplay(server.display(), home.path()));
    orvel.setProcessChannelMode(QProcess::ForwardedChannels);
    orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {});
    ASSERT_TRUE(orvel.waitForStarted(waitMsecs));

    const QString wizard = QStringLiteral("map Welcome to Orvel");
    const QString main = QStringLiteral("map Orvel");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            log.read();
            return log.contains(wizard);
        },
        waitMsecs))
        << "the wizard did not come up; windows: " << log.entries().join(u", ").toStdString();

    // Closing the wizard is what brings the main window up.
    const Window wizardWindow = log.find(QStringLiteral("Welcome to Orvel"));
    ASSERT_NE(wizardWindow, Window(0));
    log.read();
    const qsizetype beforeClose = log.entries().size();
    EXPECT_FALSE(log.contains(main)) << "windows: " << log.entries().join(u", ").toStdString();
    askToClose(display, wizardWindow);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            log.read();
            return log.contains(main);
        },
        waitMsecs))
        << "the main window did not come up after the wizard closed; windows: "
        << log.entries().join(u", ").toStdString();
    EXPECT_GE(log.entries().indexOf(main), beforeClose);

    orvel.terminate();
    EXPECT_TRUE(orvel.waitForFinished(waitMsecs));
}
