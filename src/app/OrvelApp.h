#pragma once

#include "platform/LogSink.h"

#include <QStringList>

#include <memory>

class QApplication;

// The application value: process-wide set-up that must exist before any window, and the launch arguments.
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

    static constexpr char applicationId[] = "app.orvel";

private:
    std::unique_ptr<LogSink> m_logSink;
    bool m_launchedAtLogin = false;
};
