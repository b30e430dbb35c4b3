// The real executable on a real X server (Xvfb), started with empty XDG folders as on a new account: the first-run
// wizard's window comes up and the main window stays hidden behind it.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After gtest: Xlib defines macros (None) that gtest uses as names.
#include "XvfbServer.h"

#include <X11/Xlib.h>

namespace {

constexpr int waitMsecs = 30000;


// The names of the viewable top-level windows (Qt puts its own frame-less windows straight under the root).
QStringList viewableNames(Display *display)
{
    QStringList names;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return names;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char *name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            names << QString::fromUtf8(name);
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return names;
}

} // namespace

TEST(OnboardingSystem, ANewAccountSeesTheWizardAndNotTheMainWindow)
{
    XvfbServer server(QStringLiteral("1600x1000"));
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home.filePath(QString::fromLatin1(folder)));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    QProcess orvel;
    orvel.setProcessEnvironment(env);
    orvel.setProcessChannelMode(QProcess::ForwardedChannels);
    orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {});
    ASSERT_TRUE(orvel.waitForStarted(waitMsecs));
    Display *display = server.connection();
    ASSERT_NE(display, nullptr);

    const QString wizard = QStringLiteral("Welcome to Orvel");
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewableNames(display).contains(wizard); }, waitMsecs));
    // The main window may flash up while the wizard opens; within its first second and a half it must be gone and
    // stay gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewableNames(display).contains(QStringLiteral("Orvel")); }, 1500));
    EXPECT_FALSE(QTest::qWaitFor([&] { return viewableNames(display).contains(QStringLiteral("Orvel")); }, 1500));
    EXPECT_TRUE(viewableNames(display).contains(wizard));

    orvel.terminate();
    EXPECT_TRUE(orvel.waitForFinished(waitMsecs));
}
