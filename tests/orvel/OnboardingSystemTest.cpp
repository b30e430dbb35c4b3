// The real executable on a real X server (Xvfb), started with empty XDG folders as on a new account: the first-run
// wizard's window comes up and the main window stays hidden behind it.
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
    QProcess orvel;
    orvel.setProcessEnvironment(newUserOnDisplay(server.display(), home.path()));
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
