#include "orvel/OrvelApp.h"

#include "app/AppMainWindowModel.h"
#include "orvel/ViewParts.h"
#include "app/support/BugReport.h"
#include "app/MakeModel.h"
#include "app/support/Support.h"
#include "orvel/AppDelegate.h"
#include "orvel/BuildNumber.h"
#include "orvel/DesktopIntegration.h"
#include "orvel/FeedFetcher.h"
#include "orvel/MainWindowStages.h"
#include "orvel/SingleInstance.h"
#include "orvel/TerminationSignals.h"
#include "platform/AppearancePortal.h"
#include "platform/CrashHandler.h"
#include "platform/DeviceWork.h"
#include "platform/Log.h"
#include "platform/ProcessEnd.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/prompt/ImportPromptPanels.h"
#include "ui/settings/ThemeSettingsLink.h"
#include "ui/shell/AppResources.h"
#include "ui/shell/UserActivity.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

// A later launch waits this long at most for the running Orvel to take its request.
constexpr int handOverWaitMsecs = 5000;

// The desktop entry and the icon. The icon is one of the program's resources, read here; the entry's folders may be
// on a network home, so they are written on the device-work pool.
void installDesktopFilesInBackground()
{
    QFile icon(AppResources::iconPath());
    if (!icon.open(QIODevice::ReadOnly))
        return;
    const QByteArray iconBytes = icon.readAll();
    const QByteArray entry = DesktopIntegration::desktopEntry(QCoreApplication::applicationFilePath());
    DeviceWork::shared().start([entry, iconBytes] {
        const Expected<QStringList> installed =
            DesktopIntegration::install(DesktopIntegration::userPaths(), entry, iconBytes);
        if (!installed)
            qCWarning(Log::app, "Couldn’t install the desktop entry: %s", qUtf8Printable(installed.error()));
        else if (!installed->isEmpty())
            qCInfo(Log::app, "Installed %s", qUtf8Printable(installed->join(QStringLiteral(", "))));
    });
}

// Sees the application's quit event before the application does: Qt then closes the windows one by one, each with what
// its closing stops (a clip's playback among them), before the loop ends.
class QuitRequest final : public QObject
{
public:
    explicit QuitRequest(std::function<void()> requested) : m_requested(std::move(requested)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && m_requested)
            std::exchange(m_requested, nullptr)();
        return false;
    }

private:
    std::function<void()> m_requested;
};

} // namespace

OrvelApp::OrvelApp(QApplication &application, Options options)
    : m_application(application),
      m_options(std::move(options)),
      m_logSink(m_options.installLog ? std::make_unique<LogSink>(LogSink::Options{LogSink::defaultDirectory()})
                                     : nullptr),
      m_defaults(DefaultsStore::standardFilePath()),
      m_launchedAtLogin(m_options.arguments.contains(QString::fromLatin1(autostartArgument)))
{
    application.setApplicationName(QStringLiteral("Orvel"));
    application.setOrganizationName(QStringLiteral("Orvel"));
    // The desktop matches windows to the entry it installs (orvel.desktop) by this name.
    application.setDesktopFileName(QString::fromLatin1(DesktopIntegration::desktopFileName));
    application.setApplicationVersion(m_options.version);
    if (m_logSink)
        LogSink::install(m_logSink.get());
    qCInfo(Log::app) << "Launched" << (m_launchedAtLogin ? "at login" : "by the user");
    if (m_options.installCrashHandler) {
        const Expected<void> crashes = CrashHandler::install(
            {crashDirectory(), Support::marketingVersion(application.applicationVersion()),
             Support::bundleBuild(buildNumber()), BugReport::systemVersionString()});
        if (!crashes)
            qCWarning(Log::app, "%s", qUtf8Printable(crashes.error()));
    }
}

OrvelApp::Options OrvelApp::executableOptions(const QStringList &arguments)
{
    Options options;
    options.arguments = arguments;
    // "--no-onboarding": the explicit switch by which tests that start the executable keep the wizard away.
    options.onboarding = !arguments.contains(QStringLiteral("--no-onboarding"));
    // "--quit-budget=<msecs>": tests that quit the executable during a hang wait less than a user would.
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1String(quitBudgetArgument)))
            continue;
        bool ok = false;
        const int msecs = argument.mid(int(qstrlen(quitBudgetArgument))).toInt(&ok);
        if (ok && msecs >= 0)
            options.quitBudgetMsecs = msecs;
    }
    return options;
}

QString OrvelApp::crashDirectory()
{
    return CrashHandler::defaultDirectory();
}

int OrvelApp::run()
{
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &m_application, &QCoreApplication::quit);

    SingleInstance instance;
    switch (instance.claim(QDeadlineTimer(handOverWaitMsecs))) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unreachable:
        return 1;
    case SingleInstance::Claim::primary:
        break;
    }
    assemble();
    QuitRequest quitRequest([this] { beginQuit(); });
    m_application.installEventFilter(&quitRequest);
    QObject::connect(&instance, &SingleInstance::showRequested, m_delegate.get(), &AppDelegate::reopen);
    if (m_options.assembled)
        m_options.assembled(*this);
    const int status = m_application.exec();
    // The quit ran as the loop ended (aboutToQuit); this only reads its outcome.
    if (!shutDown() && m_options.exitPastBudget)
        leaveNow(status);
    tearDown();
    return status;
}

void OrvelApp::assemble()
{
    if (m_model)
        return;
    AppModel::Parts parts;
    if (m_options.parts)
        m_options.parts(parts);
    m_model = makeModel(m_defaults, std::move(parts));
    m_model->importPrompter().setPresenter(std::make_unique<ImportPromptPanels>());
    if (m_options.settings)
        m_options.settings(*m_model);
    // While the event loop can still deliver the copy's last records.
    QObject::connect(&m_application, &QCoreApplication::aboutToQuit, m_model.get(), [this] { (void)shutDown(); });

    // The theme follows the user's choice and the desktop's appearance; it goes before the model does.
    m_theme = m_options.frameClock
                  ? std::make_unique<ThemeEnvironment>(m_options.frameClock(), FrameTicker::Mode::manual)
                  : std::make_unique<ThemeEnvironment>();
    linkThemeToSettings(*m_theme, m_model->settings());
    if (m_options.desktop) {
        m_theme->setDesktop(*m_options.desktop);
    } else {
        m_portal = std::make_unique<AppearancePortal>();
        m_theme->follow(m_portal.get());
    }
    m_theme->applyToApplication();
    if (m_portal)
        m_portal->read();

    m_windowModel = std::make_unique<AppMainWindowModel>(ViewParts::mainWindow(*m_model));
    m_window = std::make_unique<MainWindow>();
    m_content = new ContentView(*m_windowModel);
    m_window->setContent(m_content);
    m_activity = std::make_unique<UserActivity>(*m_window, [&cards = m_model->cardController()] {
        cards.noteUserActed();
    });
    AppDelegate::Options options{m_launchedAtLogin, {}, &m_defaults, m_options.version};
    options.logSink = m_logSink.get();
    if (m_options.installCrashHandler)
        options.crashDirectory = crashDirectory();
    if (m_options.checkForUpdates) {
        m_feeds = std::make_unique<FeedFetcher>();
        options.fetchFeed = m_feeds->function();
        options.updateFeed = QStringLiteral(ORVEL_UPDATE_FEED);
    }
    options.onboarding = m_options.onboarding;
    m_delegate = std::make_unique<AppDelegate>(*m_model, *m_window, std::move(options));
    m_stages = std::make_unique<MainWindowStages>(*m_model, *m_delegate, &m_defaults, *m_window, *m_content);
    m_delegate->launch();
    if (m_options.installDesktopFiles)
        installDesktopFilesInBackground();
}

bool OrvelApp::shutDown()
{
    if (m_shutDown)
        return *m_shutDown;
    beginQuit();
    const QDeadlineTimer deadline = m_quitDeadline;
    bool inTime = true;
    if (m_model)
        inTime = m_model->shutDown(deadline);
    // Whatever else still reads a device (a preview's decode, a listing, a thumbnail) gets what is left.
    inTime = ProcessEnd::waitForBackgroundWork(deadline) && inTime;
    inTime = m_defaults.waitForWrites(deadline) && inTime;
    m_shutDown = inTime;
    // A quit in time is told once everything of Orvel is taken apart (~OrvelApp): that is what the user waits for.
    if (!inTime)
        qCWarning(Log::app, "The quit ran past its budget of %d ms; %d job(s) still wait on a device",
                  m_options.quitBudgetMsecs, ProcessEnd::runningJobs());
    return inTime;
}

void OrvelApp::beginQuit()
{
    if (m_quitClock.isValid())
        return;
    m_quitClock.start();
    m_quitDeadline = QDeadlineTimer(m_options.quitBudgetMsecs);
    // The user asked to quit: nothing of Orvel stays on screen while its work ends.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->hide();
    }
}

void OrvelApp::leaveNow(int status)
{
    qCWarning(Log::app, "Leaving without waiting for them");
    // Every line of the log is written as it comes; only what the C library still buffers is left.
    ProcessEnd::leaveNow(status);
}

void OrvelApp::tearDown()
{
    // The widgets and the delegate go before the models they read, the theme before the model it follows, the model
    // before the log.
    m_stages.reset();
    m_activity.reset();
    m_delegate.reset();
    m_window.reset();
    m_content = nullptr;
    m_windowModel.reset();
    m_theme.reset();
    m_portal.reset();
    m_model.reset();
    m_feeds.reset();
}

OrvelApp::~OrvelApp()
{
    (void)shutDown();
    tearDown();
    if (shutDownInTime())
        qCInfo(Log::app, "Quit in %lld ms", static_cast<long long>(m_quitClock.elapsed()));
    if (m_options.installCrashHandler)
        CrashHandler::uninstall();
    if (m_logSink) {
        // Jobs log until their last line: the sink goes only once every one of them has ended. One stuck on a dead
        // device keeps the sink for the rest of the process instead.
        if (ProcessEnd::runningJobs() > 0) {
            (void)m_logSink.release();
            return;
        }
        LogSink::install(nullptr);
    }
}
