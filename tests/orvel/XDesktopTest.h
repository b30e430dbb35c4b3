#pragma once

// A test on an X desktop of its own, as a user's session has one: a private X server (Xvfb) with a 1920×1080 screen,
// Openbox managing its windows, a connection to read and drive it, and the home of a new user. Included after gtest
// (Xlib defines macros that gtest uses as names), by the system tests alone: only their program links Xlib.
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "XDesktop.h"
#include "XvfbServer.h"
#include "support/HangLimit.h"

#include <optional>

class XDesktopTest : public testing::Test
{
public:
    static constexpr int waitMsecs = HangLimit::msecs;

protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(server.startWindowManager()) << "Openbox did not start";
        display = server.connection();
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(home.isValid());
    }

    // The managed window with that title once it is on screen; none if it did not come in time.
    std::optional<Window> waitForClient(const QString &title)
    {
        std::optional<Window> window;
        (void)waitUntil([&] { return bool(window = XDesktop::clientNamed(display, title)); });
        return window;
    }

    XvfbServer server{QStringLiteral("1920x1080")};
    Display *display = nullptr;
    QTemporaryDir home;
};
