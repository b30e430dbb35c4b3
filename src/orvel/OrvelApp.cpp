#include "orvel/OrvelApp.h"

#include "orvel/BuildNumber.h"
#include "orvel/DesktopIntegration.h"
#include "app/BugReport.h"
#include "app/Support.h"
#include "platform/CrashHandler.h"
#include "platform/Log.h"

#include <QApplication>
#include <QThreadPool>

namespace {

// How long the end of the run waits for the threads of Qt's shared pool before the log goes.
constexpr int poolWaitMsecs = 10000;

} // namespace

OrvelApp::OrvelApp(QApplication &application, const QStringList &arguments)
    : m_logSink(std::make_unique<LogSink>(LogSink::Options{LogSink::defaultDirectory()})),
      m_defaults(DefaultsStore::standardFilePath()),
      m_launchedAtLogin(arguments.contains(QString::fromLatin1(autostartArgument)))
{
    application.setApplicationName(QStringLiteral("Orvel"));
    application.setOrganizationName(QStringLiteral("Orvel"));
    // The desktop matches windows to the entry it installs (orvel.desktop) by this name.
    application.setDesktopFileName(QString::fromLatin1(DesktopIntegration::desktopFileName));
    application.setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    LogSink::install(m_logSink.get());
    qCInfo(Log::app) << "Launched" << (m_launchedAtLogin ? "at login" : "by the user");
    const Expected<void> crashes = CrashHandler::install(
        {crashDirectory(), Support::marketingVersion(application.applicationVersion()), Support::bundleBuild(buildNumber()),
         BugReport::systemVersionString()});
    if (!crashes)
        qCWarning(Log::app, "%s", qUtf8Printable(crashes.error()));
}

QString OrvelApp::crashDirectory()
{
    return CrashHandler::defaultDirectory();
}

OrvelApp::~OrvelApp()
{
    CrashHandler::uninstall();
    // Workers log until their last line: the sink goes only once every one of them has ended. A worker stuck on a
    // dead device keeps the sink alive for the rest of the process instead.
    if (!QThreadPool::globalInstance()->waitForDone(poolWaitMsecs)) {
        qCWarning(Log::app, "Background work still running at exit; the log stays open");
        (void)m_logSink.release();
        return;
    }
    LogSink::install(nullptr);
}
