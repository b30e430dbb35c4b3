#pragma once

// Included by the system tests alone: only their program links Xlib.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <X11/Xlib.h>

// A private X server (Xvfb) of the given screen size for one test, on a display number it picks itself; its
// connection is opened on first use. display() is empty when the server did not start.
class XvfbServer
{
public:
    explicit XvfbServer(const QString &screen, int waitMsecs = 30000) : m_waitMsecs(waitMsecs)
    {
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"), screen + u"x24",
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray out;
        (void)QTest::qWaitFor(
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

private:
    const int m_waitMsecs;
    QProcess m_process;
    QString m_display;
    Display *m_connection = nullptr;
};
