/*
 * Gathers the facts of this launch, lets OnboardingLaunch::decide choose, and on a show opens a
 * window around a new store while the drives are listed beside it. The listing comes back through
 * a future watcher and is handed to the window's view. The weak pointer to the window blocks a
 * second wizard and becomes empty by itself when that window is deleted.
 */
#include "ui/onboarding/OnboardingLauncher.h"

#include "app/onboarding/OnboardingLaunch.h"
#include "app/onboarding/OnboardingLayout.h"
#include "app/onboarding/OnboardingStore.h"
#include "stores/AppSettings.h"
#include "stores/Defaults.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "volumes/VolumeWatcher.h"
#include "ui/onboarding/OnboardingView.h"
#include "stores/SettingKeys.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QScreen>

OnboardingLauncher::OnboardingLauncher(QObject *parent)
    : QObject(parent), m_drives({QStringLiteral("the wizard's drive list"), 1, driveListWaitMsecs})
{
}

OnboardingLauncher::~OnboardingLauncher()
{
    // The window reads the stores it was opened on, which the launcher's owner lets go after the launcher: a
    // wizard left open (or closed, its deletion still posted) would otherwise take the drive list into freed stores.
    delete m_current.data();
}

OnboardingWindow *OnboardingLauncher::showIfNeeded(Stores stores, Defaults &defaults, Options options)
{
    OnboardingLaunch::Input input;
    input.enabled = options.enabled;
    input.alreadyOpen = !m_current.isNull();
    // Checked before a store is built, so a launch that is switched off reads nothing from the
    // defaults.
    if (!input.enabled || input.alreadyOpen)
        return nullptr;
    auto store = std::make_unique<OnboardingStore>(&defaults);
    input.demo = defaults.boolValue(QLatin1String(SettingKeys::demoOnboarding));
    input.finished = store->isFinished();
    // Stays false without a lookup in demo mode or once the wizard is finished.
    input.hasExistingSetup = !input.demo && !input.finished
                             && OnboardingStore::hasExistingSetup(stores.presets, stores.destinations, stores.ledger);
    switch (OnboardingLaunch::decide(input)) {
    case OnboardingLaunch::Decision::none: return nullptr;
    case OnboardingLaunch::Decision::markFinished: store->markFinished(); return nullptr;
    case OnboardingLaunch::Decision::restartShow: store->restart(); break;
    case OnboardingLaunch::Decision::show: break;
    }

    QSizeF area(1280, 800);
    if (options.visibleArea)
        area = *options.visibleArea;
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry().size();
    const QSize size = OnboardingLayout::windowSize(area);
    // Taken before the unique_ptr is moved into the window. The move leaves the object where it
    // is, so the context and the save callback can keep referring to it.
    OnboardingStore &wizard = *store;
    OnboardingContext context{wizard,
                              stores.settings,
                              stores.watcher,
                              stores.destinations,
                              [&wizard, stores] { wizard.save(stores.settings, stores.destinations, stores.presets); },
                              std::move(options.chooser),
                              options.home,
                              options.version};
    auto *window = new OnboardingWindow(std::move(store), std::move(context), size, std::move(options.routes));
    m_current = window;

    // A child of the window, so a wizard closed early takes the watcher along and a late listing
    // finds no receiver. The signal is connected before setFuture, so a listing that is already
    // done is still reported.
    auto *watcher = new QFutureWatcher<QList<OnboardingDrive>>(window);
    connect(watcher, &QFutureWatcherBase::finished, window, [window, watcher] {
        // A listing dropped at the end gives no answer.
        if (watcher->future().resultCount() > 0)
            window->view()->setDrives(watcher->result());
    });
    watcher->setFuture(OnboardingDrive::readLive(m_drives));
    window->open();
    return window;
}
