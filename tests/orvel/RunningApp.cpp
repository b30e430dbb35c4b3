#include "RunningApp.h"

#include "app/AppMainWindowModel.h"
#include "app/MakeModel.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "stores/DefaultsStore.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/prompt/ImportPromptPanels.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

RunningApp::RunningApp() : RunningApp(Setup())
{
}

RunningApp::RunningApp(const Setup &setup)
{
    const QString home = folder.filePath(QStringLiteral("home"));
    const QHash<QByteArray, QString> environment{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        // Nothing listens here: no notification service, as on the machines the tests run on.
        {"DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-session-bus"))},
    };
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        outerEnvironment.insert(it.key(), qgetenv(it.key().constData()));
        qputenv(it.key().constData(), QFile::encodeName(it.value()));
    }
    QDir().mkpath(home);

    defaults = std::make_unique<DefaultsStore>(DefaultsStore::standardFilePath());
    AppModel::Parts parts;
    if (setup.parts)
        setup.parts(parts, folder.path());
    model = makeModel(*defaults, std::move(parts));
    model->importPrompter().setPresenter(std::make_unique<ImportPromptPanels>());
    if (setup.settings)
        setup.settings(*model);
    theme = std::make_unique<ThemeEnvironment>();
    theme->follow(&model->settings());
    DesktopAppearance desktop;
    desktop.reducedMotion = true;
    theme->setDesktop(desktop);
    theme->applyToApplication();
    windowModel = std::make_unique<AppMainWindowModel>(*model);
    window = std::make_unique<MainWindow>();
    content = new ContentView(*windowModel);
    window->setContent(content);
    AppDelegate::Options options;
    options.defaults = defaults.get();
    options.version = QStringLiteral("0.1.0");
    options.onboarding = setup.onboarding;
    delegate = std::make_unique<AppDelegate>(*model, *window, std::move(options));
    stages = std::make_unique<MainWindowStages>(*model, *delegate, defaults.get(), *window, *content);
    delegate->launch();
}

RunningApp::~RunningApp()
{
    // In the executable's order: the widgets and the delegate go before the model they read.
    stages.reset();
    delegate.reset();
    window.reset();
    windowModel.reset();
    theme.reset();
    model->shutDown(QDeadlineTimer(15000));
    model.reset();
    defaults.reset();
    for (auto it = outerEnvironment.cbegin(); it != outerEnvironment.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

bool RunningApp::clickOffload(int msecs) const
{
    auto *ready = window->findChild<ReadyRow *>(QStringLiteral("readyRow"));
    if (!ready)
        return false;
    ThemeProminentButton *offload = ready->offloadButton();
    if (!QTest::qWaitFor([&] { return offload->isVisible() && offload->isEnabled(); }, msecs))
        return false;
    QTest::mouseClick(offload, Qt::LeftButton);
    return true;
}

CompletionRow *RunningApp::waitForCompletion(int msecs) const
{
    const QDeadlineTimer deadline(msecs);
    if (!QTest::qWaitFor([&] { return model->session()->phase() == OffloadSession::Phase::finished; }, int(deadline.remainingTime())))
        return nullptr;
    auto *completion = window->findChild<CompletionRow *>(QStringLiteral("completionRow"));
    // The row has faded in once its host drops the fading effect.
    const auto settled = [&] {
        return completion->isVisible() && !completion->parentWidget()->graphicsEffect() && !model->isScanning();
    };
    if (!completion || !QTest::qWaitFor(settled, int(deadline.remainingTime())))
        return nullptr;
    return completion;
}
