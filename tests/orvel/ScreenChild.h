#pragma once

// Included by the system tests alone: ORVEL_SCREEN_CHILD names the child's program there.
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <cstdio>

inline constexpr int childWaitMsecs = HangLimit::msecs;

// The environment of a new user (home and XDG folders under `home`, made here) on the X display `display`, with
// the xcb platform and no session bus.
inline QProcessEnvironment newUserOnDisplay(const QString &display, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home + u'/' + QString::fromLatin1(folder));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    return env;
}

// The executable's application object in a process of its own (orvel_screen_child) for a new user on the test's
// display, asked where its widgets are.
class ScreenChild
{
public:
    // Which cards it sees: the machine's, none whatever the machine mounts meanwhile, or only the test's card mounted
    // at `card` (another card coming meanwhile, of the machine or of the tests beside it, would take the selection).
    enum class Cards { machine, none, one };
    // With a `destination`, the user copies into that folder. With `accessibilityBus` (a session bus's address) the
    // application talks to that bus, and to the accessibility bus on it, as in a desktop session with a screen reader
    // running. With `heldEject` the card's eject hangs until the test lets it go, and then fails.
    ScreenChild(const QString &display, const QString &home, const QString &appearance,
                const QString &destination = {}, Cards cards = Cards::machine, const QString &card = {},
                const QString &accessibilityBus = {}, bool heldEject = false)
    {
        QProcessEnvironment environment = newUserOnDisplay(display, home);
        if (!accessibilityBus.isEmpty()) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), accessibilityBus);
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{appearance};
        if (!destination.isEmpty())
            arguments << destination;
        if (cards == Cards::none)
            arguments << QStringLiteral("--no-cards");
        if (cards == Cards::one)
            arguments << QStringLiteral("--card") << card;
        if (heldEject)
            arguments << QStringLiteral("--held-eject");
        m_process.start(QStringLiteral(ORVEL_SCREEN_CHILD), arguments);
    }
    ~ScreenChild()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(childWaitMsecs)) {
            m_process.kill();
            m_process.waitForFinished(childWaitMsecs);
        }
    }
    ScreenChild(const ScreenChild &) = delete;
    ScreenChild &operator=(const ScreenChild &) = delete;

    // The next line of the child's that matches `pattern`; empty when none came in time.
    QString waitFor(const QRegularExpression &pattern)
    {
        QString found;
        (void)waitUntil(
            [&] {
                while (m_process.canReadLine()) {
                    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                    if (pattern.match(line).hasMatch()) {
                        found = line;
                        return true;
                    }
                    std::printf("child: %s\n", qPrintable(line));
                }
                return m_process.state() == QProcess::NotRunning;
            },
            childWaitMsecs);
        return found;
    }
    bool ready() { return !waitFor(QRegularExpression(QStringLiteral("^ready$"))).isEmpty(); }
    QString ask(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        return waitFor(QRegularExpression(QStringLiteral("^(ok|none|unknown|-?\\d+ -?\\d+ \\d+ \\d+)$")));
    }
    // The global rectangle the child answers for `command`; empty when it has none.
    QRect rect(const QString &command)
    {
        const QStringList parts = ask(command).split(u' ');
        if (parts.size() != 4)
            return {};
        return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

