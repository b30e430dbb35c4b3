#pragma once

// Included by the system tests alone: only their program links Xlib.

#include "support/HangLimit.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// A private X server (Xvfb) of the given screen size for one test, on a display number it picks itself and reachable
// only through its local socket; its connection is opened on first use, and a window manager runs on it when asked.
// display() is empty when the server did not start. Everything it started stops with it.
class XvfbServer
{
public:
    explicit XvfbServer(const QString &screen, int waitMsecs = HangLimit::msecs) : m_waitMsecs(waitMsecs)
    {
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"), screen + u"x24",
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray out;
        (void)waitUntil(
            [&] {
                out += m_process.readAllStandardOutput();
                return out.contains('\n') || m_process.state() == QProcess::NotRunning;
            },
            waitMsecs);
        if (out.contains('\n'))
            m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~XvfbServer()
    {
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            m_windowManager.waitForFinished(m_waitMsecs);
        }
        if (m_connection)
            XCloseDisplay(m_connection);
        m_process.terminate();
        m_process.waitForFinished(m_waitMsecs);
    }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    QString display() const { return m_display; }
    Display *connection()
    {
        if (!m_connection && !m_display.isEmpty())
            m_connection = XOpenDisplay(m_display.toLatin1().constData());
        return m_connection;
    }

    // Runs Openbox on the server, as a desktop session runs its window manager: windows get frames, are placed and
    // can be maximised. True once it manages the screen (it names itself on the root window); it stops before the
    // server does.
    bool startWindowManager()
    {
        Display *display = connection();
        if (!display)
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        return waitUntil(
            [&] {
                if (m_windowManager.state() == QProcess::NotRunning)
                    return true;
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char *data = nullptr;
                const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                                      XA_WINDOW, &type, &format, &count, &after, &data) == Success
                                   && data && count == 1;
                if (data)
                    XFree(data);
                return named;
            },
            m_waitMsecs)
            && m_windowManager.state() == QProcess::Running;
    }

private:
    const int m_waitMsecs;
    QProcess m_process;
    QProcess m_windowManager;
    QString m_display;
    Display *m_connection = nullptr;
};
