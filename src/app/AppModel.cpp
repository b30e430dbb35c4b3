#include "app/AppModel.h"

#include "app/cards/LedgerRecovery.h"
#include "app/cards/UDisksCardEjector.h"
#include "engine/UDisksEraser.h"
#include "platform/Log.h"
#include "platform/MountMonitor.h"
#include "platform/ProcessRunner.h"
#include "scanning/AVDurationReader.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

const QString destinationMovedKey = QString::fromLatin1(SettingKeys::destinationMovedToFavorites);

// What the end of a quit keeps for saving the ledger, out of its budget.
constexpr qint64 ledgerSaveReserveMsecs = 1000;
// How long the model's destructor waits for work still running before it lets go of it.
constexpr int destructionWaitMsecs = 5000;

int remainingMsecs(const QDeadlineTimer &deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

AppModel::AppModel(Parts parts, QObject *parent)
    : QObject(parent),
      m_defaults(parts.defaults),
      m_testHost(parts.testHost),
      m_work(QStringLiteral("the model's device work"), QThread::idealThreadCount(), destructionWaitMsecs)
{

    // The stores, in the order in which each may rely on the ones before it.
    m_settings = parts.settings ? std::move(parts.settings) : std::make_unique<AppSettings>(m_defaults);
    m_ledger = parts.ledger ? std::move(parts.ledger) : std::make_shared<Ledger>(Ledger::defaultFilePath());
    m_cameras = parts.cameras ? std::move(parts.cameras) : std::make_unique<CameraStore>(CameraStore::defaultFilePath());
    m_destinations = parts.destinations ? std::move(parts.destinations)
                                        : std::make_unique<DestinationStore>(DestinationStore::defaultFilePath());
    m_presets = parts.presets ? std::move(parts.presets)
                              : std::make_unique<PresetStore>(m_testHost ? std::nullopt
                                                                         : std::optional(PresetStore::defaultFilePath()));
    m_supportPrompt = parts.supportPrompt ? std::move(parts.supportPrompt)
                                          : std::make_unique<SupportPromptStore>(m_testHost ? nullptr : m_defaults);
    m_watcher = parts.watcher ? std::move(parts.watcher) : std::make_unique<VolumeWatcher>();
    m_importPrompter = parts.importPrompter ? std::move(parts.importPrompter)
                                            : std::make_unique<ImportPrompter>(!m_testHost);
    m_loginItem = parts.loginItem ? std::move(parts.loginItem) : std::make_unique<LoginItem>(!m_testHost);

    // The single destination of earlier versions becomes a favorite, once.
    if (!oneTimeKeySet(destinationMovedKey)) {
        m_destinations->adoptLegacyDestination(m_settings->destinationPath());
        setOneTimeKey(destinationMovedKey);
    }
    const std::optional<QString> launch = m_destinations->launchDestination(m_settings->destinationPath());
    if (launch != m_settings->destinationPath())
        m_settings->setDestinationPath(launch);

    // The controllers, on the stores in place, each given what it uses. The busy state is asked of the model, which
    // tells it as the card controller does.
    const auto busy = [this] { return isBusy(); };
    m_destination = new DestinationController({*m_settings, *m_destinations, *m_watcher, m_windows, m_work, busy,
                                               std::move(parts.destinationReader)},
                                              this);
    m_cardScanner = std::make_unique<CardScanner>(
        m_ledger, *m_settings, m_work,
        parts.durationReader ? std::move(parts.durationReader)
                             : std::make_shared<AVDurationReader>(std::chrono::seconds(3)));
    m_leftCards = new LeftCards(*m_watcher, this);
    CardController::Parts cardParts{*m_settings, *m_cardScanner, *m_leftCards, *m_watcher, *m_importPrompter,
                                    m_windows,   m_work};
    cardParts.offloadStarting = [this](const OffloadSession &session) {
        return m_offload && m_offload->isStarting(session);
    };
    cardParts.testHost = m_testHost;
    m_cards = new CardController(std::move(cardParts), this);
    m_status = new StatusLine(this);
    m_questions = new CardQuestions({*m_cards, *m_watcher, m_windows, *m_status}, this);
    CardActions::Parts actionParts{*m_settings, m_ledger,   *m_importPrompter, m_windows,     *m_status,   m_work,
                                   *m_cards,    *m_watcher, *m_cardScanner,    *m_leftCards, *m_questions};
    const QString heldCardRecord = parts.heldCardRecord.value_or(HeldCardRecord::defaultPath());
    actionParts.heldCardRecord = heldCardRecord;
    const MountTable::Reader mountTable = parts.mountTable ? std::move(parts.mountTable) : MountTable::current;
    actionParts.mountTable = mountTable;
    // A card that a program still uses is asked again to unmount for Eject and Format alike, until the quit.
    BusyPatience patience = std::move(parts.busyPatience);
    patience.stop = m_work.stopToken();
    // One eraser holds a card for the erase and gives it back, at once or at a later start or ask.
    const auto eraser = std::make_shared<UDisksEraser>(UDisksClient(), patience);
    actionParts.formatter = parts.formatter ? std::move(parts.formatter)
                                            : std::make_shared<CardFormatter>(std::make_shared<ProcessRunner>(), eraser,
                                                                              mountTable);
    actionParts.ejector =
        parts.ejector ? std::move(parts.ejector) : std::make_shared<UDisksCardEjector>(UDisksClient(), patience);
    if (parts.formatCheckSample)
        actionParts.sample = std::move(parts.formatCheckSample);
    if (parts.formatCheckTiming)
        actionParts.checkTiming = *parts.formatCheckTiming;
    m_cardActions = new CardActions(std::move(actionParts), this);
    HeldCards::GiveBack giveBack = parts.giveBack;
    if (!giveBack)
        giveBack = [eraser, mountTable](const HeldCardRecord &record, std::stop_token stop) {
            return CardGiveBack::giveBack(UDisksClient(), *eraser, record, std::move(stop), mountTable);
        };
    m_heldCards = new HeldCards({m_work, *m_cards, *m_watcher, *m_status, heldCardRecord, std::move(giveBack)}, this);
    connect(m_cardActions, &CardActions::cardLeftHeld, m_heldCards, &HeldCards::leftHeld);
    m_judge = new CardJudge({m_ledger, m_work, *m_cards, *m_leftCards, *m_cardActions, *m_questions}, this);
    m_history = new HistoryController(
        {*m_ledger, *m_supportPrompt, m_windows, m_work, *m_cards, *m_leftCards, *m_questions, *m_cardActions, busy},
        this);
    m_offload = new OffloadController({*m_settings, *m_cameras, m_ledger, *m_importPrompter, m_windows, m_work,
                                       *m_cards, *m_judge, *m_cardActions, *m_destination, *m_history},
                                      this);
    m_presetActions = new PresetController(
        {*m_settings, *m_presets, *m_destinations, *m_cameras, *m_destination, *m_cards,
         [this](const std::optional<QUuid> &id) { m_offload->selectCamera(id); }, busy},
        this);
    m_previewPlanner = new PreviewPlanner(
        {m_work, [this] { return m_cards->session(); },
         [this](const OffloadSession &session) { return m_offload->previewPlanRequest(session); }},
        this);
    wireControllers();

    m_watcher->heldFoldersProvider = [destination = QPointer<DestinationController>(m_destination)] {
        return destination ? destination->heldFolders() : QList<VolumeWatcher::HeldFolder>();
    };
    m_importPrompter->setModel(this);
    observeMenuBarSettings();
    m_destination->refresh();

    // An earlier run's interrupted copies are folded in at once, card or not. A scan that starts meanwhile recovers
    // too before it classifies, and so waits for this one.
    m_work.run(this, [ledger = m_ledger] { LedgerRecovery::recoverEarlierRuns(*ledger); return true; }, [](bool) {});

    // A card an earlier run held for an erase and never gave back (it was killed) is given back, or says why not.
    m_heldCards->start();
    // Last: cards already mounted reach the card controller now, with every store in place.
    if (parts.startWatching)
        m_watcher->start();
    m_driveMonitor = std::move(parts.driveMonitor);
    if (!m_driveMonitor && parts.startWatching && !m_testHost)
        m_driveMonitor = std::make_unique<MountMonitor>();
    if (m_driveMonitor) {
        // The destination controller reads its facts again as the store announces the mounts' change; a destination
        // on a drive that went is gone at once, whatever a reading still under way on it says.
        m_destinations->startWatchingDrives(m_driveMonitor.get());
        connect(m_driveMonitor.get(), &MountMonitor::unmounted, m_destination,
                [destination = m_destination](const MountEntry &entry) { destination->driveGone(entry.mountPoint); });
        m_driveMonitor->start();
    }
}

AppModel::~AppModel()
{
    // After a quit, which already waited for the work within its budget.
    const bool quit = m_work.isClosed();
    // A read hanging on a dead device must not hang the quit: it is left behind, and its result, which holds nothing
    // of the model, is never applied. A quit that already waited for it does not wait a second time.
    (void)m_work.finish(QDeadlineTimer(quit ? 0 : destructionWaitMsecs));
    // The prompter refers back to the model; it goes first.
    m_importPrompter.reset();
    // The ledger's destructor waits for its last save without a bound. A save the quit could not see reach the disk
    // waits on a disk that stopped answering: after a bounded wait the ledger is left to its writer, which completes
    // the save if the disk ever answers, rather than hold the end of the process for ever.
    if (quit && m_ledger->hasUnsavedChanges() && !m_ledger->waitForSaved(QDeadlineTimer(destructionWaitMsecs))) {
        qCWarning(Log::app, "The ledger’s last save is still waiting on the disk; leaving it behind");
        (void)new std::shared_ptr<Ledger>(m_ledger);
    }
}

bool AppModel::oneTimeKeySet(const QString &key) const
{
    return m_defaults ? m_defaults->boolValue(key) : m_settings->migratedInMemory();
}

void AppModel::setOneTimeKey(const QString &key)
{
    if (m_defaults)
        m_defaults->setBool(key, true);
    else
        m_settings->setMigratedInMemory(true);
}

void AppModel::setWindows(AppWindows *windows)
{
    m_windows.set(windows);
    if (windows && !m_testHost)
        windows->applyAppearance(m_settings->appearance());
}

// The signals between the controllers

void AppModel::wireControllers()
{
    // The names shown follow the card on screen and what they are made from, and the destination watches the folders
    // they go into for a name taken there.
    connect(m_cards, &CardController::sessionChanged, m_previewPlanner, &PreviewPlanner::followSession);
    connect(m_offload, &OffloadController::planInputsChanged, m_previewPlanner, &PreviewPlanner::inputsChanged);
    connect(m_previewPlanner, &PreviewPlanner::planChanged, m_destination,
            [this] { m_destination->watchPlan(m_previewPlanner->plan()); });

    // The destination is read again after each scan applied: its facts join the new session's blocker.
    connect(m_cards, &CardController::scanFinished, m_destination, [this](const QString &, bool applied) {
        if (applied)
            m_destination->refresh();
    });

    // The destination is read every few seconds only while an offload waits to start or a finished run's row is up:
    // whatever decides that (the session and its phase, a scan, a start being planned, the destination itself)
    // reconsiders it.
    const auto followReadiness = [this] {
        const std::shared_ptr<OffloadSession> &session = m_cards->session();
        const bool waiting = session
                             && (session->phase() == OffloadSession::Phase::ready
                                 || session->phase() == OffloadSession::Phase::finished);
        m_destination->followReadiness(!m_work.isClosed() && waiting && !m_cards->isScanning()
                                       && !m_offload->isStarting());
    };
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged,
                        &CardController::isScanningChanged})
        connect(m_cards, signal, this, followReadiness);
    for (auto signal : {&OffloadController::startingChanged, &OffloadController::offloadEnded})
        connect(m_offload, signal, this, followReadiness);
    connect(m_destination, &DestinationController::destinationChanged, this, followReadiness);

    if (!m_testHost) {
        connect(m_settings.get(), &AppSettings::appearanceChanged, this, [this] {
            if (AppWindows *windows = m_windows.get())
                windows->applyAppearance(m_settings->appearance());
        });
    }
}

void AppModel::observeMenuBarSettings()
{
    connect(m_settings.get(), &AppSettings::askToImportChanged, this, [this] {
        if (m_settings->askToImport() && m_importPrompter->usesNotifications())
            m_importPrompter->requestPermissionIfNeeded();
    });

    m_keepRunningInMenuBar = m_settings->keepRunningInMenuBar();
    connect(m_settings.get(), &AppSettings::keepRunningInMenuBarChanged, this, [this] {
        const bool on = m_settings->keepRunningInMenuBar();
        if (on == m_keepRunningInMenuBar)
            return;
        m_keepRunningInMenuBar = on;
        if (on) {
            if (m_settings->askToImport() && m_importPrompter->usesNotifications())
                m_importPrompter->requestPermissionIfNeeded();
        } else if (m_loginItem->isOn()) {
            // Opening at login only makes sense for an Orvel that stays in the menu bar.
            m_loginItem->set(false);
        }
    });
}

// Quitting

bool AppModel::shutDown(QDeadlineTimer deadline)
{
    m_work.close();
    // The ledger's save gets the end of the budget whatever the copy does: a copy hanging on its destination must not
    // take the time in which its verified copies reach the disk.
    const QDeadlineTimer workDeadline =
        deadline.isForever() ? deadline
                             : QDeadlineTimer(std::max<qint64>(0, deadline.remainingTime() - ledgerSaveReserveMsecs));
    bool runEnded = true;
    if (const std::shared_ptr<OffloadSession> session = m_cards->session();
        session && session->phase() == OffloadSession::Phase::running) {
        session->cancel();
        // The run's records and its end reach the main thread as queued calls: the loop must turn until they have.
        QEventLoop loop;
        connect(session.get(), &OffloadSession::phaseChanged, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        while (session->phase() == OffloadSession::Phase::running && !workDeadline.hasExpired()) {
            if (!workDeadline.isForever())
                timer.start(remainingMsecs(workDeadline));
            loop.exec();
        }
        runEnded = session->phase() != OffloadSession::Phase::running;
        if (!runEnded)
            qCWarning(Log::app, "The offload did not end before quitting");
    }
    const bool joined = m_work.finish(workDeadline);
    const bool saved = m_ledger->waitForSaved(deadline);
    if (!saved)
        qCWarning(Log::app, "The ledger could not be saved before quitting");
    return runEnded && joined && saved;
}

// ImportHost

bool AppModel::askToImport() const
{
    return m_settings->askToImport();
}

bool AppModel::prefersPanelPrompts() const
{
    return m_settings->importPromptStyle() == ImportPromptStyle::panel;
}

QStringList AppModel::destinationPaths() const
{
    QStringList paths;
    if (const auto destination = m_settings->destinationPath())
        paths << *destination;
    for (const FavoriteDestination &favorite : m_destinations->favorites())
        paths << favorite.path;
    return paths;
}

QSet<QString> AppModel::ignoredImportIdentities() const
{
    return m_settings->ignoredImportIdentities();
}

QList<CardVolume> AppModel::mountedCards() const
{
    return m_watcher->cards();
}

void AppModel::ignoreImports(const CardVolume &card)
{
    m_settings->ignoreImports(card);
}
