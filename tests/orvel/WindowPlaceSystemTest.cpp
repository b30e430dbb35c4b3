// Windows where the user left them, on a real X server with a window manager (Xvfb and Openbox): with the real
// executable, the main window's size and place, and its maximised state, come back at the next start; with the
// executable's application object in a process of its own, the settings window opens wholly on the screen, also on
// a pane taller than the one it was last left on, and stays in front when a note answers what was done in it, and the
// Recent Offloads panel opens within the main window.
#include "stores/DefaultsStore.h"
#include "stores/SettingKeys.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "ScreenChild.h"
#include "XDesktopTest.h"
#include "support/HangLimit.h"

#include <X11/keysym.h>

#include <csignal>
#include <optional>

namespace {

constexpr int waitMsecs = XDesktopTest::waitMsecs;

// The executable for a user whose home is `home`, on `display`.
class Orvel
{
public:
    Orvel(const QString &display, const QString &home)
    {
        m_process.setProcessEnvironment(newUserOnDisplay(display, home));
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(ORVEL_EXECUTABLE), {QStringLiteral("--no-onboarding")});
    }
    ~Orvel()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(waitMsecs);
        }
    }
    Orvel(const Orvel &) = delete;
    Orvel &operator=(const Orvel &) = delete;

    // Ends it as the session does, and waits: true when it quit cleanly.
    bool quit()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        return m_process.waitForFinished(waitMsecs) && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// The main window's place as the settings file of the user whose home is `home` holds it now.
QByteArray savedPlace(const QString &home)
{
    QFile file(home + QStringLiteral("/config/Orvel/Orvel.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QMap<QString, QVariant>> values = DefaultsStore::decode(file.readAll());
    return values ? values->value(QString::fromLatin1(SettingKeys::mainWindowGeometry)).toByteArray() : QByteArray();
}

QList<Atom> atomsOf(Display *display, Window window, const char *name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QList<Atom> atoms;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success
        && data) {
        const auto *list = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count; ++i)
            atoms << list[i];
    }
    if (data)
        XFree(data);
    return atoms;
}

bool isMaximised(Display *display, Window window)
{
    const QList<Atom> state = atomsOf(display, window, "_NET_WM_STATE");
    return state.contains(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False))
           && state.contains(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
}

// Asks the window manager to maximise the window or to give it back its size, as its title bar's button does.
void setMaximised(Display *display, Window window, bool on)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

using WindowPlaceOnX11 = XDesktopTest;

TEST_F(WindowPlaceOnX11, TheMainWindowComesBackWithItsSizePlaceAndMaximisedState)
{
    const QString title = QStringLiteral("Orvel");

    // Moved and made larger, then quit.
    const QRect wanted(230, 140, 1250, 790);
    {
        Orvel orvel(server.display(), home.path());
        const std::optional<Window> main = waitForClient(title);
        ASSERT_TRUE(main);
        const QByteArray before = savedPlace(home.path());
        XMoveResizeWindow(display, *main, wanted.x(), wanted.y(), unsigned(wanted.width()), unsigned(wanted.height()));
        XFlush(display);
        ASSERT_TRUE(waitUntil([&] { return XDesktop::clientRect(display, *main).size() == wanted.size(); }));
        // Saved once the user has stopped moving it (before the quit, which saves it too).
        ASSERT_TRUE(waitUntil([&] { return savedPlace(home.path()) != before; }, waitMsecs))
            << "the new place was never saved";
        ASSERT_TRUE(orvel.quit());
    }
    QRect left;
    {
        Orvel orvel(server.display(), home.path());
        const std::optional<Window> main = waitForClient(title);
        ASSERT_TRUE(main);
        EXPECT_TRUE(waitUntil([&] { return XDesktop::clientRect(display, *main).size() == wanted.size(); }, waitMsecs))
            << "came back at " << XDesktop::clientRect(display, *main).width() << "×"
            << XDesktop::clientRect(display, *main).height();
        left = XDesktop::clientRect(display, *main);
        // Where its inside was put, within what the frame may add on either side.
        EXPECT_LE((left.topLeft() - wanted.topLeft()).manhattanLength(), 40)
            << "came back at " << left.x() << "," << left.y();

        // Maximised, then quit.
        const QByteArray before = savedPlace(home.path());
        setMaximised(display, *main, true);
        ASSERT_TRUE(waitUntil([&] { return isMaximised(display, *main); }, waitMsecs));
        ASSERT_TRUE(waitUntil([&] { return XDesktop::clientRect(display, *main).width() > 1800; }, waitMsecs));
        ASSERT_TRUE(waitUntil([&] { return savedPlace(home.path()) != before; }, waitMsecs))
            << "the maximised state was never saved";
        ASSERT_TRUE(orvel.quit());
    }
    {
        Orvel orvel(server.display(), home.path());
        const std::optional<Window> main = waitForClient(title);
        ASSERT_TRUE(main);
        EXPECT_TRUE(waitUntil([&] { return isMaximised(display, *main); }, waitMsecs))
            << "it did not come back maximised";
        EXPECT_TRUE(waitUntil([&] { return XDesktop::clientRect(display, *main).width() > 1800; }, waitMsecs));
        // Its own size is still the one the user gave it.
        setMaximised(display, *main, false);
        EXPECT_TRUE(waitUntil([&] { return XDesktop::clientRect(display, *main).size() == wanted.size(); }, waitMsecs))
            << "unmaximised to " << XDesktop::clientRect(display, *main).width() << "×"
            << XDesktop::clientRect(display, *main).height();
        ASSERT_TRUE(orvel.quit());
    }
}

// The settings window left low on the screen on a short pane, then shown on each pane in turn, as the panes other
// windows open (Settings ▸ Naming from the destination) do: however tall the pane, all of the window stays on the
// screen.
TEST_F(WindowPlaceOnX11, TheSettingsWindowStaysWhollyOnTheScreenOnEveryPane)
{
    const QRect screen = XDesktop::screenRect(display);

    ScreenChild app(server.display(), home.path(), QStringLiteral("light"));
    ASSERT_TRUE(app.ready()) << "the main window never came up";
    // Opened first, beside the main window.
    ASSERT_EQ(app.ask(QStringLiteral("settings appearance")), QStringLiteral("ok"));
    std::optional<Window> settings = waitForClient(QStringLiteral("Orvel Settings"));
    ASSERT_TRUE(settings);
    const int first = app.rect(QStringLiteral("rect settings")).height();
    EXPECT_TRUE(waitUntil(
        [&] {
            return XDesktop::clientRect(display, *settings).height() == first
                   && screen.contains(XDesktop::frameRect(display, *settings));
        },
        waitMsecs))
        << "it opened from " << XDesktop::frameRect(display, *settings).top() << " to "
        << XDesktop::frameRect(display, *settings).bottom() << " on a screen " << screen.height() << " high";
    const QStringList panes{QStringLiteral("general"), QStringLiteral("appearance"), QStringLiteral("files"),
                            QStringLiteral("presets"), QStringLiteral("naming"), QStringLiteral("destinations"),
                            QStringLiteral("cameras")};
    // The shortest pane first.
    QString shortest;
    int lowest = 0;
    for (const QString &pane : panes) {
        ASSERT_EQ(app.ask(QStringLiteral("settings ") + pane), QStringLiteral("ok"));
        const QRect window = app.rect(QStringLiteral("rect settings"));
        ASSERT_FALSE(window.isEmpty());
        if (shortest.isEmpty() || window.height() < lowest)
            shortest = pane, lowest = window.height();
    }
    ASSERT_EQ(app.ask(QStringLiteral("settings ") + shortest), QStringLiteral("ok"));
    // Down to the bottom edge of the screen.
    ASSERT_TRUE(waitUntil([&] { return XDesktop::frameRect(display, *settings).height() >= lowest; }, waitMsecs));
    const QRect frame = XDesktop::frameRect(display, *settings);
    const QRect inside = XDesktop::clientRect(display, *settings);
    XMoveWindow(display, *settings, 300, screen.height() - frame.height() + (inside.top() - frame.top()) - 1);
    XFlush(display);
    ASSERT_TRUE(waitUntil(
        [&] { return XDesktop::frameRect(display, *settings).bottom() >= screen.bottom() - 8; }, waitMsecs))
        << "the window manager did not move the window down";

    for (const QString &pane : panes) {
        ASSERT_EQ(app.ask(QStringLiteral("settings ") + pane), QStringLiteral("ok"));
        const int height = app.rect(QStringLiteral("rect settings")).height();
        EXPECT_TRUE(waitUntil(
            [&] {
                const QRect now = XDesktop::frameRect(display, *settings);
                return XDesktop::clientRect(display, *settings).height() == height && screen.contains(now);
            },
            waitMsecs))
            << qPrintable(pane) << ": the window reaches from " << XDesktop::frameRect(display, *settings).top()
            << " to " << XDesktop::frameRect(display, *settings).bottom() << " on a screen " << screen.height()
            << " high";
    }
}

// The preview opened from a main window that reaches down to the bottom edge of the screen: all of it, frame
// included, is on the screen. The preview shows a file of no card, in an application that sees no card: a card that
// takes the selection closes the preview of what was selected before, and the machine's cards come and go as they
// will.
TEST_F(WindowPlaceOnX11, ThePreviewOpensWhollyOnTheScreen)
{
    const QRect screen = XDesktop::screenRect(display);
    ScreenChild app(server.display(), home.path(), QStringLiteral("light"), {}, ScreenChild::Cards::none);
    ASSERT_TRUE(app.ready()) << "the main window never came up";
    const std::optional<Window> main = waitForClient(QStringLiteral("Orvel"));
    ASSERT_TRUE(main);
    // Large and low, as a user leaves a window they work in.
    XMoveResizeWindow(display, *main, 200, 120, 1500, screen.height() - 160);
    XFlush(display);
    ASSERT_TRUE(waitUntil(
        [&] { return XDesktop::frameRect(display, *main).bottom() >= screen.bottom() - 40; }, waitMsecs))
        << "the window manager did not move the window down";
    QTemporaryDir files;
    QFile file(files.filePath(QStringLiteral("A001.XML")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("<clip/>") > 0);
    file.close();
    ASSERT_EQ(app.ask(QStringLiteral("preview ") + file.fileName()), QStringLiteral("ok"));
    const std::optional<Window> preview = waitForClient(QStringLiteral("A001.XML"));
    ASSERT_TRUE(preview);
    const int height = app.rect(QStringLiteral("rect mediaPreview")).height();
    EXPECT_TRUE(waitUntil(
        [&] {
            return XDesktop::clientRect(display, *preview).height() == height
                   && screen.contains(XDesktop::frameRect(display, *preview));
        },
        waitMsecs))
        << "the preview reaches from " << XDesktop::frameRect(display, *preview).top() << " to "
        << XDesktop::frameRect(display, *preview).bottom() << " on a screen " << screen.height() << " high";
}

// On a desktop without a tray, turning on "Keep Orvel running in the tray" in Settings brings a note saying Orvel quits
// when its window closes. The note stands over Settings, where the user clicked; Settings stays in front of the main
// window rather than being buried under it.
TEST_F(WindowPlaceOnX11, TheNoTrayNoteStandsOverSettingsWhichStaysInFront)
{
    ScreenChild app(server.display(), home.path(), QStringLiteral("light"));
    ASSERT_TRUE(app.ready()) << "the main window never came up";
    const std::optional<Window> main = waitForClient(QStringLiteral("Orvel"));
    ASSERT_TRUE(main);
    ASSERT_EQ(app.ask(QStringLiteral("settings general")), QStringLiteral("ok"));
    const std::optional<Window> settings = waitForClient(QStringLiteral("Orvel Settings"));
    ASSERT_TRUE(settings);
    ASSERT_TRUE(waitUntil(
        [&] { return app.rect(QStringLiteral("rect settings")) == XDesktop::clientRect(display, *settings); },
        waitMsecs));
    const QRect keepRunning = app.rect(QStringLiteral("rect keepRunning"));
    ASSERT_FALSE(keepRunning.isEmpty());
    // On the check box's square.
    XDesktop::click(display, QPoint(keepRunning.left() + 8, keepRunning.center().y()));
    std::optional<Window> note;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (Window window : XDesktop::clients(display))
                if (window != *main && window != *settings && XDesktop::isViewable(display, window))
                    note = window;
            return note.has_value();
        },
        waitMsecs))
        << "no note came";
    EXPECT_FALSE(app.rect(QStringLiteral("rect trayNote")).isEmpty());
    // Once the window manager has made the note the active window, it has stacked everything its showing asked for.
    ASSERT_TRUE(waitUntil([&] { return XDesktop::activeWindow(display) == *note; }, waitMsecs));
    const QList<Window> stack = XDesktop::stacking(display);
    EXPECT_TRUE(stack.indexOf(*main) < stack.indexOf(*settings) && stack.indexOf(*settings) < stack.indexOf(*note))
        << "bottom to top: main window " << stack.indexOf(*main) << ", Settings " << stack.indexOf(*settings)
        << ", note " << stack.indexOf(*note);
}

// The Recent Offloads panel opens from its toolbar button, near the window's trailing edge, wholly within the
// window, at the size the window opens at and at its smallest, wherever the window stands on the screen.
TEST_F(WindowPlaceOnX11, TheRecentOffloadsOpenWithinTheWindow)
{
    ScreenChild app(server.display(), home.path(), QStringLiteral("light"), {}, ScreenChild::Cards::none);
    ASSERT_TRUE(app.ready()) << "the main window never came up";
    const std::optional<Window> main = waitForClient(QStringLiteral("Orvel"));
    ASSERT_TRUE(main);
    const QRect screen = XDesktop::screenRect(display);
    for (const QSize size : {QSize(1080, 660), QSize(940, 580)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "×" + std::to_string(size.height()));
        XMoveResizeWindow(display, *main, 300, 160, unsigned(size.width()), unsigned(size.height()));
        XFlush(display);
        ASSERT_TRUE(waitUntil([&] { return XDesktop::clientRect(display, *main).size() == size; }, waitMsecs))
            << "the window manager did not resize the window";
        // The application knows where its window now is, so that its button is clicked where it is.
        ASSERT_TRUE(waitUntil(
            [&] { return app.rect(QStringLiteral("rect main")) == XDesktop::clientRect(display, *main); }, waitMsecs))
            << "the application did not follow its window's new place";
        const QRect window = XDesktop::clientRect(display, *main);
        ASSERT_TRUE(screen.contains(window));
        QRect button;
        ASSERT_TRUE(waitUntil(
            [&] {
                button = app.rect(QStringLiteral("button recentOffloads"));
                return !button.isEmpty() && window.contains(button);
            },
            waitMsecs))
            << "the toolbar's button is not in the window";
        XDesktop::click(display, button.center());
        QRect panel;
        ASSERT_TRUE(waitUntil(
            [&] { return !(panel = app.rect(QStringLiteral("rect recentOffloadsPopup"))).isEmpty(); }, waitMsecs))
            << "the panel did not open";
        EXPECT_GE(panel.left(), window.left()) << "it hangs " << window.left() - panel.left() << " past the left edge";
        EXPECT_LE(panel.right(), window.right())
            << "it hangs " << panel.right() - window.right() << " past the right edge";
        EXPECT_GE(panel.top(), button.bottom()) << "it covers its button";
        XDesktop::click(display, button.center());
        ASSERT_TRUE(waitUntil([&] { return app.rect(QStringLiteral("rect recentOffloadsPopup")).isEmpty(); },
                              waitMsecs))
            << "the panel did not close";
    }
}

} // namespace
