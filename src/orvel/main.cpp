#include "app/AppMainWindowModel.h"
#include "app/MakeModel.h"
#include "orvel/AppDelegate.h"
#include "orvel/DesktopIntegration.h"
#include "orvel/MainWindowStages.h"
#include "orvel/FeedFetcher.h"
#include "orvel/OrvelApp.h"
#include "orvel/SingleInstance.h"
#include "orvel/TerminationSignals.h"
#include "platform/AppearancePortal.h"
#include "platform/Log.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/prompt/ImportPromptPanels.h"
#include "ui/shell/AppResources.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Quitting waits this long at most for a running offload to stop and its verified copies to be recorded.
constexpr int quitWaitMsecs = 15000;
// A later launch waits this long at most for the running Orvel to take its request.
constexpr int handOverWaitMsecs = 5000;

// The desktop entry and the icon, written off the main thread; the pool is awaited before the log goes.
void installDesktopFilesInBackground()
{
    QFile icon(AppResources::iconPath());
    if (!icon.open(QIODevice::ReadOnly))
        return;
    const QByteArray iconBytes = icon.readAll();
    const QByteArray entry = DesktopIntegration::desktopEntry(QCoreApplication::applicationFilePath());
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [entry, iconBytes] {
        const Expected<QStringList> installed =
            DesktopIntegration::install(DesktopIntegration::userPaths(), entry, iconBytes);
        if (!installed)
            qCWarning(Log::app, "Couldn’t install the desktop entry: %s", qUtf8Printable(installed.error()));
        else if (!installed->isEmpty())
            qCInfo(Log::app, "Installed %s", qUtf8Printable(installed->join(QStringLiteral(", "))));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Declared first, destroyed last: the log outlives the model and every thread.
    OrvelApp orvel(application, application.arguments());

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &application, &QCoreApplication::quit);

    SingleInstance instance;
    switch (instance.claim(QDeadlineTimer(handOverWaitMsecs))) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unreachable:
        return 1;
    case SingleInstance::Claim::primary:
        break;
    }

    std::unique_ptr<AppModel> model = makeModel(orvel.defaults());
    model->importPrompter().setPresenter(std::make_unique<ImportPromptPanels>());
    // While the event loop can still deliver the copy's last records.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, model.get(),
                     [&model] { model->shutDown(QDeadlineTimer(quitWaitMsecs)); });

    FeedFetcher feeds;
    int status = 0;
    {
        // The theme follows the user's choice and the desktop's appearance; it goes before the model does.
        AppearancePortal portal;
        ThemeEnvironment theme;
        theme.follow(&model->settings());
        theme.follow(&portal);
        theme.applyToApplication();
        portal.read();

        AppMainWindowModel windowModel(*model);
        MainWindow window;
        auto *content = new ContentView(windowModel);
        window.setContent(content);
        AppDelegate::Options options{orvel.launchedAtLogin(), {}, &orvel.defaults(), application.applicationVersion()};
        options.logSink = &orvel.logSink();
        options.crashDirectory = OrvelApp::crashDirectory();
        options.fetchFeed = feeds.function();
        options.updateFeed = QStringLiteral(ORVEL_UPDATE_FEED);
        // "--no-onboarding": the explicit switch by which tests that start the executable keep the wizard away.
        options.onboarding = !application.arguments().contains(QStringLiteral("--no-onboarding"));
        AppDelegate delegate(*model, window, std::move(options));
        MainWindowStages stages(*model, delegate, &orvel.defaults(), window, *content);
        QObject::connect(&instance, &SingleInstance::showRequested, &delegate, &AppDelegate::reopen);
        delegate.launch();
        installDesktopFilesInBackground();
        status = application.exec();
    }
    model.reset();
    return status;
}
