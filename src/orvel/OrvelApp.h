#pragma once

#include "platform/LogSink.h"
#include "stores/DefaultsStore.h"

#include <QStringList>

#include <memory>

class QApplication;

// The application value: process-wide set-up that must exist before any window (the log, the crash handler, the
// settings' database), and the launch arguments. It goes last: the log outlives every thread that may still write to it.
class OrvelApp
{
public:
    OrvelApp(QApplication &application, const QStringList &arguments);
    ~OrvelApp();

    OrvelApp(const OrvelApp &) = delete;
    OrvelApp &operator=(const OrvelApp &) = delete;

    // Started by the login autostart entry rather than by the user.
    bool launchedAtLogin() const { return m_launchedAtLogin; }

    const LogSink &logSink() const { return *m_logSink; }
    DefaultsStore &defaults() { return m_defaults; }
    // Where the fatal-signal handler leaves crash reports, and the next start looks for them.
    static QString crashDirectory();

    static constexpr char applicationId[] = "app.orvel";
    static constexpr char autostartArgument[] = "--autostart";

private:
    std::unique_ptr<LogSink> m_logSink;
    DefaultsStore m_defaults;
    bool m_launchedAtLogin = false;
};
