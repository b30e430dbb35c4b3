/*
 * Names the application and installs the log sink for as long as this object lives, so the launch
 * line is logged through it.
 */
#include "app/OrvelApp.h"

#include "platform/Log.h"

#include <QApplication>

OrvelApp::OrvelApp(QApplication &application, const QStringList &arguments)
    : m_logSink(std::make_unique<LogSink>(LogSink::Options{LogSink::defaultDirectory()}))
    , m_launchedAtLogin(arguments.contains(QStringLiteral("--autostart")))
{
    application.setApplicationName(QStringLiteral("Orvel"));
    application.setOrganizationName(QStringLiteral("Orvel"));
    application.setDesktopFileName(QString::fromLatin1(applicationId));
    application.setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    LogSink::install(m_logSink.get());
    qCInfo(Log::app) << "Launched" << (m_launchedAtLogin ? "at login" : "by the user");
}

OrvelApp::~OrvelApp()
{
    // `install` was given a raw pointer; it is taken back here because m_logSink is destroyed
    // right after this body.
    LogSink::install(nullptr);
}
