#include "RunningApp.h"

#include "app/AppMainWindowModel.h"
#include "app/ModelFixture.h"
#include "orvel/AppDelegate.h"
#include "orvel/MainWindowStages.h"
#include "stores/DefaultsStore.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReadyRow.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeProminentButton.h"

#include <QDeadlineTimer>
#include <QTest>

RunningApp::RunningApp(const Setup &setup)
{
    defaults = std::make_unique<DefaultsStore>(folder.path() + QStringLiteral("/Orvel.conf"));
    AppModel::Parts parts = quietParts(folder.path(), defaults.get());
    if (setup.parts)
        setup.parts(parts, folder.path());
    model = std::make_unique<AppModel>(std::move(parts));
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
