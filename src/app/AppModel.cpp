#include "app/AppModel.h"

#include "app/OffloadOutcome.h"
#include "app/UDisksCardEjector.h"
#include "engine/NamingNeeds.h"
#include "engine/OffloadPlanner.h"
#include "platform/ProcessRunner.h"
#include "engine/Renamer.h"
#include "engine/StillReadyCheck.h"
#include "engine/UDisksEraser.h"
#include "platform/Log.h"
#include "platform/MountMonitor.h"
#include "scanning/AVDurationReader.h"
#include "scanning/ClipScanner.h"
#include "scanning/MediaCategory.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMap>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

const QString destinationMovedKey = QString::fromLatin1(SettingKeys::destinationMovedToFavorites);

// Duration reads in flight per scan; each is bounded by the reader's own timeout.
constexpr qint64 durationReadWidth = 4;
// What the end of a quit keeps for saving the ledger, out of its budget.
constexpr qint64 ledgerSaveReserveMsecs = 1000;
// How long the model's destructor waits for work still running before it lets go of it.
constexpr int destructionWaitMsecs = 5000;

QSet<MediaCategory> allCategories()
{
    const QList<MediaCategory> &all = MediaCategory::allCases();
    return QSet<MediaCategory>(all.begin(), all.end());
}

bool sameVolume(const CardVolume &a, const CardVolume &b)
{
    return a.url == b.url && a.name == b.name && a.uuid == b.uuid;
}

// Finishes what an earlier run of Orvel was killed in the middle of, so that a copy it verified is in the ledger
// before the card is compared with it: such a file is offloaded, never new again. Cheap when nothing is left.
void recoverEarlierRuns(Ledger &ledger)
{
    const CopyJournal::Recovery recovered = ledger.recoverInterruptedCopies();
    if (!recovered.recorded.isEmpty())
        qCInfo(Log::app, "Recorded %lld verified copies an interrupted offload left", qlonglong(recovered.recorded.size()));
    for (const QString &failure : recovered.failures)
        qCWarning(Log::app, "%s", qPrintable(failure));
}

// The card's clips compared with the ledger once more, keeping what the scan set aside.
CardInventory reclassified(const CardInventory &known, const QString &volumeIdentity, const Ledger &ledger)
{
    CardInventory inventory = CardInventory::classify(known.newClips + known.offloaded + known.missing, volumeIdentity,
                                                      ledger.entriesByKey(), CardInventory::diskFileSize);
    inventory.ignored = known.ignored;
    inventory.unreadable = known.unreadable;
    return inventory;
}

int remainingMsecs(const QDeadlineTimer &deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

template<typename Work, typename Apply>
void AppModel::runInBackground(Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work &>;
    // The answer runs on the main thread on a later turn, and not at all once the model is gone or shutting down.
    m_work.run(this, std::move(work), [this, apply = std::move(apply)](Result result) mutable {
        if (!m_shuttingDown)
            apply(std::move(result));
    });
}

AppModel::AppModel(Parts parts, QObject *parent)
    : QObject(parent),
      m_defaults(parts.defaults),
      m_testHost(parts.testHost),
      m_stopping(std::make_shared<std::atomic_bool>(false)),
      m_work({QStringLiteral("the model's device work"), QThread::idealThreadCount(), destructionWaitMsecs})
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
    m_formatter = parts.formatter ? std::move(parts.formatter)
                                  : std::make_shared<CardFormatter>(std::make_shared<ProcessRunner>(),
                                                                    std::make_shared<UDisksEraser>());
    m_ejector = parts.ejector ? std::move(parts.ejector) : std::make_shared<UDisksCardEjector>();
    m_durationReader = parts.durationReader ? std::move(parts.durationReader)
                                            : std::make_shared<AVDurationReader>(std::chrono::seconds(3));
    m_durationScanner = std::make_shared<DurationScanner>(m_durationReader, durationReadWidth);
    m_destinationReader = parts.destinationReader ? std::move(parts.destinationReader) : &DestinationFacts::read;
    m_destinationTimer = new QTimer(this);
    m_destinationTimer->setInterval(destinationRereadMsecs);
    connect(m_destinationTimer, &QTimer::timeout, this, &AppModel::refreshDestinationFacts);
    m_destinationWatch = new QFileSystemWatcher(this);
    connect(m_destinationWatch, &QFileSystemWatcher::directoryChanged, this, &AppModel::refreshDestinationFacts);
    // The user may have freed space or made the folder in the file manager while another window had the focus.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refreshDestinationFacts();
        });

    // The single destination of earlier versions becomes a favorite, once.
    if (!oneTimeKeySet(destinationMovedKey)) {
        m_destinations->adoptLegacyDestination(m_settings->destinationPath());
        setOneTimeKey(destinationMovedKey);
    }
    const std::optional<QString> launch = m_destinations->launchDestination(m_settings->destinationPath());
    if (launch != m_settings->destinationPath())
        m_settings->setDestinationPath(launch);

    wireSubscriptions();

    m_watcher->destinationPathProvider = [self = QPointer<AppModel>(this)]() -> std::optional<QString> {
        return self ? self->m_settings->destinationPath() : std::nullopt;
    };
    m_watcher->onCardInserted = [self = QPointer<AppModel>(this)](const CardVolume &card, bool isNewMount) {
        if (self)
            self->cardInserted(card, isNewMount);
    };
    m_watcher->onCardRemoved = [self = QPointer<AppModel>(this)](const CardVolume &card) {
        if (self)
            self->cardRemoved(card);
    };
    m_importPrompter->setModel(this);
    observeMenuBarSettings();
    refreshDestinationFacts();

    // An earlier run's interrupted copies are folded in at once, card or not. A scan that starts meanwhile recovers
    // too before it classifies, and so waits for this one.
    runInBackground([ledger = m_ledger] { recoverEarlierRuns(*ledger); return true; }, [](bool) {});

    // Last: cards already mounted reach cardInserted() now, with every store in place.
    if (parts.startWatching)
        m_watcher->start();
    if (parts.startWatching && !m_testHost) {
        m_driveMonitor = std::make_unique<MountMonitor>();
        m_destinations->startWatchingDrives(m_driveMonitor.get());
        connect(m_driveMonitor.get(), &MountMonitor::mounted, this, &AppModel::refreshDestinationFacts);
        connect(m_driveMonitor.get(), &MountMonitor::unmounted, this, &AppModel::refreshDestinationFacts);
        m_driveMonitor->start();
    }
}

AppModel::~AppModel()
{
    // After a quit, which already waited for the work within its budget.
    const bool quit = std::exchange(m_shuttingDown, true);
    m_stopping->store(true);
    m_stopSource.request_stop();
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
    m_windows = windows;
    if (m_windows && !m_testHost)
        m_windows->applyAppearance(m_settings->appearance());
}

// Subscriptions

void AppModel::wireSubscriptions()
{
    for (auto signal : {&DestinationStore::favoritesChanged, &DestinationStore::defaultIDChanged,
                        &DestinationStore::lastUsedIDChanged, &DestinationStore::lastErrorChanged,
                        &DestinationStore::mountRevisionChanged})
        connect(m_destinations.get(), signal, this, &AppModel::changed);
    for (auto signal : {&PresetStore::presetsChanged, &PresetStore::activeIDChanged, &PresetStore::lastErrorChanged})
        connect(m_presets.get(), signal, this, &AppModel::changed);

    m_lastFileRules = m_settings->fileRules();
    connect(m_settings.get(), &AppSettings::fileRulesChanged, this,
            [this] { fileRulesDelivered(m_settings->fileRules()); });

    for (auto signal : {&CameraStore::camerasChanged, &CameraStore::lastCameraIDChanged, &CameraStore::lastErrorChanged})
        connect(m_cameras.get(), signal, this, &AppModel::changed);

    connect(m_settings.get(), &AppSettings::includedCategoriesChanged, this, [this] {
        if (m_session)
            m_session->setIncludedCategories(m_settings->includedCategories());
    });
    const auto shortRuleChanged = [this] {
        if (m_session)
            m_session->setShortRule(shortRule());
    };
    connect(m_settings.get(), &AppSettings::skipShortClipsChanged, this, shortRuleChanged);
    connect(m_settings.get(), &AppSettings::shortClipSecondsChanged, this, shortRuleChanged);
    connect(m_settings.get(), &AppSettings::dateFilterChanged, this, [this] {
        if (m_session)
            m_session->setDateFilter(m_settings->dateFilter());
    });
    if (!m_testHost) {
        connect(m_settings.get(), &AppSettings::appearanceChanged, this, [this] {
            if (m_windows)
                m_windows->applyAppearance(m_settings->appearance());
        });
    }

    // What the offload blocker reads from the settings.
    connect(m_settings.get(), &AppSettings::destinationPathChanged, this, &AppModel::refreshDestinationFacts);
    for (auto signal : {&AppSettings::destinationPathChanged, &AppSettings::folderTemplateChanged,
                        &AppSettings::fileTemplateChanged, &AppSettings::quickDumpChanged})
        connect(m_settings.get(), signal, this, &AppModel::changed);
    connect(this, &AppModel::changed, this, &AppModel::followDestinationReadiness);
}

void AppModel::fileRulesDelivered(const FileRules &rules)
{
    if (m_lastFileRules == rules)
        return;
    m_lastFileRules = rules;
    if (!m_session)
        return;
    const bool sameIgnores = rules.ignorePatterns == m_session->fileRules().ignorePatterns;
    m_session->setFileRules(rules);
    // The ignore patterns decide what the scan lists at all: only a new scan shows their effect.
    if (!sameIgnores && m_session->phase() == OffloadSession::Phase::ready && !m_isScanning
        && isCardListed(m_session->card()))
        select(m_session->card(), true);
}

void AppModel::observeMenuBarSettings()
{
    const auto updateIcon = [this] {
        setMenuBarIconInserted(m_settings->keepRunningInMenuBar() && m_settings->showMenuBarIcon());
    };
    connect(m_settings.get(), &AppSettings::keepRunningInMenuBarChanged, this, updateIcon);
    connect(m_settings.get(), &AppSettings::showMenuBarIconChanged, this, updateIcon);
    updateIcon();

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

// Derived state

bool AppModel::isBusy() const
{
    return m_session && m_session->phase() == OffloadSession::Phase::running;
}

bool AppModel::holdsOutcome() const
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::finished)
        return false;
    const std::optional<OffloadSummary> summary = m_session->summary();
    return summary && OffloadOutcome::hasProblems(*summary);
}

bool AppModel::isFormatting() const
{
    return m_formatState.kind == FormatState::formatting;
}

std::optional<CardVolume> AppModel::selectedCard() const
{
    if (m_selectedCardID) {
        for (const CardVolume &card : m_watcher->cards())
            if (card.url == *m_selectedCardID)
                return card;
    }
    if (m_session)
        return m_session->card();
    return std::nullopt;
}

bool AppModel::isCardListed(const CardVolume &card) const
{
    const QList<CardVolume> &cards = m_watcher->cards();
    return std::any_of(cards.begin(), cards.end(), [&](const CardVolume &listed) { return sameVolume(listed, card); });
}

ShortClipRule AppModel::shortRule() const
{
    return ShortClipRule{m_settings->skipShortClips(), double(m_settings->shortClipSeconds())};
}

// Card arrival, selection and scanning

void AppModel::cardInserted(const CardVolume &card, bool isNewMount)
{
    if (m_pendingFormattedMount == card.url) {
        m_pendingFormattedMount.reset();
        select(card, true);
        return;
    }
    if (!isNewMount) {
        qCInfo(Log::importPrompt, "Card already there at launch: %s (selected, no prompt)",
               qUtf8Printable(Log::redacted(card.url)));
        if (!isBusy() && !isFormatting())
            selectArrived(card);
        return;
    }
    const bool active = m_windows && m_windows->isApplicationActive();
    const bool windowOpen = m_windows && m_windows->hasVisibleMainWindow();
    const bool frontmost = active && windowOpen;
    const bool panel = m_settings->importPromptStyle() == ImportPromptStyle::panel;
    qCInfo(Log::importPrompt,
           "Card inserted: %s, new mount %d, Orvel frontmost %d, app active %d, window open %d, askToImport %d, "
           "style %s, menu bar mode %d, paused %d, busy %d",
           qUtf8Printable(Log::redacted(card.url)), 1, int(frontmost), int(active), int(windowOpen),
           int(m_settings->askToImport()), panel ? "panel" : "notification", int(m_settings->keepRunningInMenuBar()),
           int(m_importPrompter->isPaused()), int(isBusy()));

    // The scan starts before anyone is asked.
    if (!isBusy() && !isFormatting())
        selectArrived(card);
    if (frontmost) {
        qCInfo(Log::importPrompt, "No prompt: %s", "Orvel is in front, the card is selected");
        return;
    }
    if (m_importPrompter->isPaused()) {
        qCInfo(Log::importPrompt, "No prompt: %s", "detection is paused");
        return;
    }
    if (m_settings->askToImport()) {
        m_importPrompter->cardMounted(card, false);
        return;
    }
    if (windowOpen && !isBusy() && !isFormatting() && !m_testHost)
        m_windows->showMainWindow(true);
}

void AppModel::select(const CardVolume &card, bool keepFormatState)
{
    if (m_shuttingDown || isBusy() || isFormatting())
        return;
    m_deferredSelection.reset();
    setSelectedCardID(card.url);
    setSession(nullptr);
    setCardInventory(std::nullopt);
    if (!keepFormatState) {
        setFormatState({});
        m_pendingFormattedMount.reset();
    }
    setScanning(true);

    const quint64 generation = ++m_scanGeneration;
    const std::shared_ptr<Ledger> ledger = m_ledger;
    const DurationScanner::Cache cache = m_durationCache;
    const std::shared_ptr<DurationScanner> durations = m_durationScanner;
    const FileRules rules = m_settings->fileRules();
    const std::shared_ptr<std::atomic_bool> stopping = m_stopping;
    runInBackground(
        [card, ledger, cache, durations, rules, stopping, stop = m_stopSource.get_token()] {
            ScanResult result;
            const ClipScanner::Result scan = ClipScanner::scanReport(card.url, allCategories(), rules);
            recoverEarlierRuns(*ledger);
            result.inventory = CardInventory::classify(scan.clips, card.volumeIdentity(), ledger->entriesByKey(),
                                                       CardInventory::diskFileSize);
            result.inventory.ignored = scan.ignored;
            result.inventory.unreadable = scan.unreadable;
            if (stopping->load())
                return result;
            const QList<Clip> timed = result.inventory.newClips + result.inventory.missing;
            result.durations = durations->read(timed, card.volumeIdentity(), cache, stop);
            return result;
        },
        [this, card, generation](const ScanResult &result) { applyScan(card, generation, result); });
}

void AppModel::applyScan(const CardVolume &card, quint64 generation, const ScanResult &result)
{
    // Durations are facts about files, whoever asked: they are kept even when the scan itself is stale.
    for (auto it = result.durations.fresh.cbegin(); it != result.durations.fresh.cend(); ++it)
        m_durationCache.insert(it.key(), it.value());
    // Only the newest scan of the card still selected counts: an older one may predate a change of the ledger.
    const bool current = generation == m_scanGeneration && m_selectedCardID == card.url;
    if (current) {
        setScanning(false);
        setCardInventory(result.inventory);
        install(OffloadSession::create(card, result.inventory, result.durations.byPath));
        refreshDestinationFacts();
    }
    Q_EMIT scanFinished(card.url, current);
}

void AppModel::install(const std::shared_ptr<OffloadSession> &session)
{
    const std::weak_ptr<OffloadSession> weak = session;
    session->setOnFinished([self = QPointer<AppModel>(this), weak](const OffloadSummary &summary) {
        if (self)
            self->offloadFinished(weak, summary);
    });
    session->setIncludedCategories(m_settings->includedCategories());
    session->setShortRule(shortRule());
    session->setDateFilter(m_settings->dateFilter());
    session->setFileRules(m_settings->fileRules());
    if (session->projectInput().isEmpty())
        session->setProjectInput(m_typedProject.isEmpty() ? m_settings->lastProject() : m_typedProject);
    if (const auto suggested = m_cameras->suggestedCamera(session->card().volumeIdentity()))
        session->setCameraID(suggested);
    setSession(session);
}

void AppModel::offloadFinished(const std::weak_ptr<OffloadSession> &weak, const OffloadSummary &summary)
{
    const std::shared_ptr<OffloadSession> session = weak.lock();
    if (!session)
        return;
    const bool clean = !summary.cancelled && summary.failed == 0 && summary.copied > 0;
    if (!m_shuttingDown)
        refreshInventory(session);
    SupportPromptState state = m_supportPrompt->state();
    if (clean)
        ++state.successfulOffloads;
    m_supportPrompt->setState(state);
    m_supportPrompt->save();
    if (m_shuttingDown)
        return;
    m_importPrompter->offloadEnded();
    if (clean && m_settings->playSuccessSound() && m_windows)
        m_windows->playSuccessSound();
    if (clean && m_settings->ejectAfterOffload() && !session->cardRemoved())
        ejectCard(session->card());
    refreshDestinationFacts();
    Q_EMIT changed();
}

void AppModel::refreshInventory(const std::shared_ptr<OffloadSession> &session)
{
    const std::shared_ptr<Ledger> ledger = m_ledger;
    const std::weak_ptr<OffloadSession> weak = session;
    runInBackground(
        [known = session->inventory(), ledger, identity = session->card().volumeIdentity()] {
            recoverEarlierRuns(*ledger);
            return reclassified(known, identity, *ledger);
        },
        [this, weak](const CardInventory &inventory) {
            if (m_session && m_session == weak.lock())
                setCardInventory(inventory);
            Q_EMIT inventoryRefreshed();
        });
}

void AppModel::finishSession()
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::finished)
        return;
    // A card that came while the outcome was held would have been selected then; it is now.
    const std::optional<CardVolume> deferred = std::exchange(m_deferredSelection, std::nullopt);
    if (deferred && isCardListed(*deferred) && !sameVolume(*deferred, m_session->card())) {
        select(*deferred, false);
        return;
    }
    if (m_session->cardRemoved())
        clearSelection();
    else
        select(m_session->card(), false);
}

void AppModel::clearSelection()
{
    setSession(nullptr);
    setScanning(false);
    setSelectedCardID(std::nullopt);
    ++m_scanGeneration;
    if (!m_watcher->cards().isEmpty())
        select(m_watcher->cards().first(), false);
}

void AppModel::selectArrived(const CardVolume &card)
{
    if (holdsOutcome()) {
        qCInfo(Log::importPrompt, "Not selected while a run's problems are on screen: %s",
               qUtf8Printable(Log::redacted(card.url)));
        m_deferredSelection = card;
        return;
    }
    select(card, false);
}

void AppModel::cardRemoved(const CardVolume &card)
{
    if (card.url == m_formattingCardPath || card.url == m_pendingFormattedMount)
        return;
    m_importPrompter->cardRemoved(card);
    if (m_selectedCardID != card.url)
        return;
    if (!m_session || m_session->card().url != card.url) {
        clearSelection();
        return;
    }
    if (m_session->phase() != OffloadSession::Phase::ready) {
        // A running copy ends on its own (its reads fail); a finished summary stays until "Done".
        m_session->setCardRemoved(true);
        return;
    }
    clearSelection();
}

void AppModel::showForImport(const CardVolume &card)
{
    if (!isBusy() && !isFormatting()) {
        const bool onScreen = m_selectedCardID == card.url && (m_session || m_isScanning);
        if (!onScreen)
            selectArrived(card);
    }
    if (m_windows)
        m_windows->showMainWindow(true);
}

// Ejecting

void AppModel::ejectCard(const CardVolume &card)
{
    if (m_isEjecting || m_shuttingDown)
        return;
    setEjecting(true);
    setEjectError(std::nullopt);
    const std::shared_ptr<const CardEjector> ejector = m_ejector;
    const QString mountPoint = card.url;
    runInBackground([ejector, mountPoint] { return ejector->eject(mountPoint); },
                    [this, name = card.name](const Expected<void> &ejected) {
                        if (!ejected)
                            setEjectError(QStringLiteral("Couldn’t eject ") + name + QStringLiteral(": ")
                                          + ejected.error());
                        setEjecting(false);
                        Q_EMIT ejectFinished();
                    });
}

// Offload readiness and start

OffloadBlockerInput AppModel::blockerInput() const
{
    OffloadBlockerInput in;
    in.hasSession = bool(m_session);
    in.isScanning = m_isScanning;
    in.destinationPath = m_settings->destinationPath();
    in.destination = m_destinationFacts;
    if (!m_session)
        return in;
    const OffloadSession &session = *m_session;
    const CardInventory &inventory = session.inventory();
    in.inventoryFiles = inventory.newClips.size() + inventory.offloaded.size() + inventory.missing.size();
    in.newClips = session.newClips().size();
    in.newBytes = session.newBytes();
    in.missingCopyCount = session.missingCopyCount();
    in.skippedShortClips = session.skippedShort().clips.size();
    in.outsideDatesCount = session.outsideDatesCount();
    const std::optional<NamingTemplates> naming = m_settings->effectiveNaming();
    in.namingValid = naming.has_value();
    in.needs = NamingNeeds(naming);
    in.sanitizedProject = Renamer::sanitizeName(session.projectInput(), Renamer::maxNameLength);
    in.cameraValue = cameraTokenValue(session);
    return in;
}

std::optional<QString> AppModel::offloadBlocker() const
{
    return ::offloadBlocker(blockerInput());
}

void AppModel::refreshDestinationFacts()
{
    if (m_shuttingDown)
        return;
    const std::optional<QString> destination = m_settings->destinationPath();
    if (!destination) {
        ++m_destinationReading;
        m_destinationReadPath.reset();
        m_destinationRereading = false;
        watchDestination();
        if (m_destinationFacts) {
            m_destinationFacts.reset();
            m_destinationFactsPath.reset();
            Q_EMIT destinationFactsChanged();
            Q_EMIT changed();
        }
        return;
    }
    // A folder that stopped answering keeps one read waiting on it, not one more per tick of the timer.
    if (m_destinationReadPath == destination) {
        m_destinationRereading = true;
        return;
    }
    const quint64 reading = ++m_destinationReading;
    m_destinationReadPath = destination;
    m_destinationReadGeneration = reading;
    m_destinationRereading = false;
    runInBackground([reader = m_destinationReader, path = *destination] { return reader(path); },
                    [this, reading, path = *destination](const DestinationFacts &facts) {
                        const bool ranLast = reading == m_destinationReadGeneration;
                        if (ranLast)
                            m_destinationReadPath.reset();
                        if (reading == m_destinationReading)
                            applyDestinationFacts(path, facts);
                        if (ranLast && std::exchange(m_destinationRereading, false))
                            refreshDestinationFacts();
                    });
}

void AppModel::applyDestinationFacts(const QString &path, const DestinationFacts &facts)
{
    const bool same = m_destinationFacts == facts && m_destinationFactsPath == path;
    m_destinationFacts = facts;
    m_destinationFactsPath = path;
    watchDestination();
    if (same)
        return;
    Q_EMIT destinationFactsChanged();
    Q_EMIT changed();
}

void AppModel::followDestinationReadiness()
{
    const bool ready = !m_shuttingDown && m_session && m_session->phase() == OffloadSession::Phase::ready
                       && !m_isScanning && !m_starting && m_settings->destinationPath();
    if (ready == m_destinationTimer->isActive())
        return;
    if (ready)
        m_destinationTimer->start();
    else
        m_destinationTimer->stop();
    watchDestination();
}

void AppModel::watchDestination()
{
    // Only while an offload waits to start: during a run every copy would change the folder. Watching stats the
    // paths on this thread, so the watch is set right after a reading answered, when the volume has just shown that
    // it answers, and only for the folder the facts describe.
    QStringList wanted;
    const std::optional<QString> destination = m_settings->destinationPath();
    if (m_destinationTimer->isActive() && destination && m_destinationFactsPath == destination && m_destinationFacts) {
        if (m_destinationFacts->isDirectory)
            wanted << *destination;
        const QString parent = QFileInfo(*destination).path();
        if (parent != *destination)
            wanted << parent;
    }
    const QStringList watched = m_destinationWatch->directories();
    if (watched == wanted)
        return;
    if (!watched.isEmpty())
        (void)m_destinationWatch->removePaths(watched);
    if (!wanted.isEmpty())
        (void)m_destinationWatch->addPaths(wanted);
}

void AppModel::startOffload()
{
    if (m_shuttingDown || m_starting || !m_session || m_session->phase() != OffloadSession::Phase::ready)
        return;
    if (offloadBlocker())
        return;
    const std::optional<QString> destination = m_settings->destinationPath();
    const std::optional<NamingTemplates> naming = m_settings->effectiveNaming();
    if (!destination || !naming)
        return;
    StartPlan start;
    start.clips = m_session->newClips();
    start.context = namingContext(*m_session);
    const FileRules rules = m_settings->fileRules();
    const std::shared_ptr<Ledger> ledger = m_ledger;
    m_starting = true;
    // Reading the destination and listing its folders may block on the disk: both happen off the main thread. So
    // does the last look at the ledger: whatever it learnt since the card was classified (an earlier run's copies
    // recovered, above all) makes those files offloaded, and a plan is only ever made from that newest answer.
    runInBackground(
        [start, naming = *naming, rules, path = *destination, ledger, reader = m_destinationReader,
         known = m_session->inventory(),
         identity = m_session->card().volumeIdentity()]() mutable {
            recoverEarlierRuns(*ledger);
            CardInventory now = reclassified(known, identity, *ledger);
            if (now != known) {
                start.reclassified = std::move(now);
                return start;
            }
            start.destination = reader(path);
            start.plan = OffloadPlanner::plan(start.clips, naming, start.context, rules,
                                              OffloadPlanner::diskLister(path));
            return start;
        },
        [this, weak = std::weak_ptr<OffloadSession>(m_session), path = *destination](const StartPlan &planned) {
            applyStartPlan(weak, path, planned);
        });
}

void AppModel::applyStartPlan(const std::weak_ptr<OffloadSession> &weak, const QString &destination,
                              const StartPlan &start)
{
    m_starting = false;
    const std::shared_ptr<OffloadSession> session = weak.lock();
    if (start.reclassified) {
        if (!session || session != m_session || session->phase() != OffloadSession::Phase::ready)
            return;
        session->setInventory(*start.reclassified);
        setCardInventory(*start.reclassified);
        Q_EMIT changed();
        startOffload();
        return;
    }
    ++m_destinationReading;
    applyDestinationFacts(destination, start.destination);
    Q_EMIT changed();

    if (!session || session != m_session || session->phase() != OffloadSession::Phase::ready)
        return;
    if (m_settings->destinationPath() != destination || offloadBlocker())
        return;
    // The user changed what is copied, or how it is named, while the plan was made: plan again.
    if (session->newClips() != start.clips || namingContext(*session) != start.context) {
        startOffload();
        return;
    }
    if (!m_settings->quickDump())
        m_settings->rememberProject(session->projectInput());
    m_cameras->remember(session->cameraID(), session->card().volumeIdentity());
    m_supportPrompt->setShowing(false);
    // The log keeps what the run copies, by role, and whether it copies offloaded files again; never their names.
    QMap<QString, int> roles;
    for (const PlannedFile &file : start.plan)
        ++roles[file.role.rawValue()];
    QStringList counts;
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        counts << QString::number(it.value()) + u' ' + it.key();
    qCInfo(Log::app, "Offload started: %s; re-offload %s", qUtf8Printable(counts.join(QStringLiteral(", "))),
           qUtf8Printable(session->reoffloadMode().rawValue()));
    session->start(start.plan, destination, m_ledger);
    Q_EMIT offloadStarted();
}

QString AppModel::cameraTokenValue(const OffloadSession &session) const
{
    const std::optional<Camera> camera = m_cameras->camera(session.cameraID());
    if (!camera)
        return {};
    const QString code = Renamer::sanitizeName(camera->code, Renamer::maxNameLength);
    if (!code.isEmpty())
        return code;
    return Renamer::sanitizeName(camera->name, Renamer::maxNameLength);
}

NamingContext AppModel::namingContext(const OffloadSession &session) const
{
    NamingContext context;
    if (!m_settings->quickDump())
        context.project = Renamer::sanitizeName(session.projectInput(), Renamer::maxNameLength);
    context.camera = cameraTokenValue(session);
    context.card = Renamer::sanitizeName(session.card().name, Renamer::maxNameLength);
    if (context.card.isEmpty())
        context.card = QStringLiteral("Card");
    return context;
}

void AppModel::selectCamera(const std::optional<QUuid> &id)
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::ready)
        return;
    m_session->setCameraID(id);
    m_cameras->remember(id, m_session->card().volumeIdentity());
}

PreviewPlanRequest AppModel::previewPlanRequest(const OffloadSession &session) const
{
    PreviewPlanRequest request;
    request.sessionPlan = session.plan();
    if (request.sessionPlan)
        return request;
    // What startOffload() plans with, blanks filled so that a missing name shows as what it stands for.
    request.clips = session.newClips();
    request.naming = m_settings->effectiveNaming().value_or(NamingTemplates::standard());
    request.context = namingContext(session).fillingBlanks();
    request.rules = m_settings->fileRules();
    request.destination = m_settings->destinationPath();
    return request;
}

bool AppModel::previewHasPlaceholders(const OffloadSession &session) const
{
    if (session.plan())
        return false;
    const NamingNeeds needs(m_settings->effectiveNaming());
    return (needs.needsProject && Renamer::sanitizeName(session.projectInput(), Renamer::maxNameLength).isEmpty())
           || (needs.needsCamera && cameraTokenValue(session).isEmpty());
}

// Re-offload modes and card history

void AppModel::setReoffloadMode(ReoffloadMode mode)
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::ready)
        return;
    if (mode != ReoffloadMode::everything) {
        m_session->setReoffloadMode(mode);
        return;
    }
    const CardInventory &inventory = m_session->inventory();
    const QSet<MediaCategory> included = m_session->includedCategories();
    qint64 count = 0;
    for (const QList<Clip> *list : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        for (const Clip &clip : *list)
            count += included.contains(MediaCategory::ofName(clip.url)) ? 1 : 0;
    const std::weak_ptr<OffloadSession> weak = m_session;
    confirm({Confirmation::reoffloadEverything, m_session->card().name, count, std::nullopt}, [weak](bool confirmed) {
        const std::shared_ptr<OffloadSession> session = weak.lock();
        if (confirmed && session && session->phase() == OffloadSession::Phase::ready)
            session->setReoffloadMode(ReoffloadMode::everything);
    });
}

qsizetype AppModel::selectedCardHistoryCount() const
{
    const std::optional<CardVolume> card = selectedCard();
    return card ? m_ledger->entryCount(card->volumeIdentity()) : 0;
}

void AppModel::confirmForgetSelectedCardHistory()
{
    const std::optional<CardVolume> card = selectedCard();
    if (isBusy() || isFormatting() || !card)
        return;
    const qsizetype count = m_ledger->entryCount(card->volumeIdentity());
    if (count == 0)
        return;
    confirm({Confirmation::forgetHistory, card->name, count, std::nullopt},
            [self = QPointer<AppModel>(this), card = *card](bool confirmed) {
                if (!confirmed || !self || self->isBusy() || self->m_shuttingDown)
                    return;
                self->m_ledger->forget(card.volumeIdentity());
                if (self->m_selectedCardID == card.url && self->isCardListed(card))
                    self->select(card, false);
            });
}

void AppModel::forgetLedgerEntry(const LedgerEntry &entry)
{
    m_ledger->forget(entry);
    const std::optional<CardVolume> card = selectedCard();
    // The card's files are judged again against what the ledger now holds, unless an offload is copying them.
    if (card && m_session && m_session->phase() != OffloadSession::Phase::running
        && entry.sourceKey.startsWith(card->volumeIdentity() + u'|') && isCardListed(*card))
        select(*card, false);
}

// Destinations and presets

void AppModel::useFavorite(const FavoriteDestination &favorite)
{
    if (isBusy() || !DestinationStore::directoryExists(favorite.path))
        return;
    m_settings->setDestinationPath(favorite.path);
    m_destinations->markUsed(favorite.id);
    m_watcher->refresh();
}

void AppModel::chooseOtherDestination()
{
    if (isBusy())
        return;
    m_settings->chooseDestination([this](const std::optional<QString> &start, const QString &message) {
        return m_windows ? m_windows->chooseFolder(start, message) : std::nullopt;
    });
    const auto favorite = m_destinations->favoriteForPath(m_settings->destinationPath());
    m_destinations->markUsed(favorite ? std::optional(favorite->id) : std::nullopt);
    m_watcher->refresh();
}

bool AppModel::useDroppedFolder(const QString &path)
{
    if (isBusy() || !DestinationStore::directoryExists(path))
        return false;
    if (const auto favorite = m_destinations->favoriteForPath(path)) {
        useFavorite(*favorite);
        return true;
    }
    m_settings->setDestinationPath(DestinationStore::normalized(path));
    m_destinations->markUsed(std::nullopt);
    m_watcher->refresh();
    return true;
}

void AppModel::addCurrentDestinationToFavorites()
{
    const std::optional<QString> path = m_settings->destinationPath();
    if (!path)
        return;
    const FavoriteDestination favorite = m_destinations->add(*path);
    m_destinations->markUsed(favorite.id);
}

void AppModel::applyPreset(const OffloadPreset &preset)
{
    if (isBusy())
        return;
    m_settings->apply(preset);
    if (preset.destinationPath && DestinationStore::directoryExists(*preset.destinationPath)) {
        if (const auto favorite = m_destinations->favoriteForPath(preset.destinationPath)) {
            useFavorite(*favorite);
        } else {
            m_settings->setDestinationPath(preset.destinationPath);
            m_destinations->markUsed(std::nullopt);
            m_watcher->refresh();
        }
    }
    if (preset.cameraID && m_cameras->camera(preset.cameraID) && m_session
        && m_session->phase() == OffloadSession::Phase::ready)
        selectCamera(preset.cameraID);
    m_presets->markActive(preset.id);
}

OffloadPreset AppModel::currentSetupAsPreset(const QString &name) const
{
    OffloadPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = name;
    preset.destinationPath = m_settings->destinationPath();
    preset.folderTemplate = m_settings->folderTemplate();
    preset.fileTemplate = m_settings->fileTemplate();
    preset.skipShortClips = m_settings->skipShortClips();
    preset.shortClipSeconds = m_settings->shortClipSeconds();
    preset.quickDump = m_settings->quickDump();
    preset.fileRules = m_settings->fileRules();
    if (m_session && m_session->cameraID())
        preset.cameraID = m_session->cameraID();
    else if (const auto active = m_presets->preset(m_presets->activeID()))
        preset.cameraID = active->cameraID;
    return preset;
}

OffloadPreset AppModel::saveCurrentSetupAsPreset(const QString &name)
{
    // Spaces and tabs only: a line break typed into the name is the user's own.
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(name.at(begin)))
        ++begin;
    while (end > begin && blank(name.at(end - 1)))
        --end;
    QString trimmed = name.mid(begin, end - begin);
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("New Preset");
    const OffloadPreset stored = m_presets->add(currentSetupAsPreset(trimmed));
    m_presets->markActive(stored.id);
    return stored;
}

void AppModel::updateActivePresetFromCurrentSetup()
{
    const std::optional<OffloadPreset> active = m_presets->preset(m_presets->activeID());
    if (!active)
        return;
    OffloadPreset updated = currentSetupAsPreset(active->name);
    updated.id = active->id;
    m_presets->update(updated);
}

bool AppModel::activePresetIsEdited() const
{
    const std::optional<OffloadPreset> active = m_presets->preset(m_presets->activeID());
    return active && presetDiffersFrom(*active, *m_settings, m_settings->destinationPath());
}

bool AppModel::presetDiffersFrom(const OffloadPreset &preset, const AppSettings &settings,
                                 const std::optional<QString> &destinationPath)
{
    if (preset.folderTemplate != settings.folderTemplate() || preset.fileTemplate != settings.fileTemplate())
        return true;
    if (preset.skipShortClips != settings.skipShortClips() || preset.quickDump != settings.quickDump())
        return true;
    const FileRules rules = settings.fileRules();
    if (preset.fileRules.proxyExtensions != rules.proxyExtensions
        || preset.fileRules.sidecarExtensions != rules.sidecarExtensions
        || preset.fileRules.ignorePatterns != rules.ignorePatterns)
        return true;
    if (preset.skipShortClips && preset.shortClipSeconds != settings.shortClipSeconds())
        return true;
    if (!preset.destinationPath)
        return false;
    return !destinationPath
           || DestinationStore::normalized(*preset.destinationPath) != DestinationStore::normalized(*destinationPath);
}

// Formatting

std::optional<FormatReadiness> AppModel::formatReadiness() const
{
    if (!m_cardInventory)
        return std::nullopt;
    return FormatReadiness(*m_cardInventory, m_session ? m_session->skippedShort() : ShortClipSkip{});
}

bool AppModel::canFormatSelectedCard() const
{
    const std::optional<CardVolume> card = selectedCard();
    if (!card || !isCardListed(*card))
        return false;
    const std::optional<FormatReadiness> readiness = formatReadiness();
    // Unreadable items may hold footage nobody has seen: a card with any is not erased.
    if (!readiness || readiness->fileCount == 0 || readiness->notOffloaded + readiness->missingCopies != 0
        || readiness->unreadableItems != 0)
        return false;
    if (isBusy() || m_isScanning || m_isEjecting || isFormatting() || m_starting)
        return false;
    return !m_session || !m_session->cardRemoved();
}

void AppModel::confirmFormatSelectedCard()
{
    const std::optional<CardVolume> card = selectedCard();
    const std::optional<FormatReadiness> readiness = formatReadiness();
    if (!canFormatSelectedCard() || !card || !readiness)
        return;
    confirm({Confirmation::format, card->name, 0, readiness}, [self = QPointer<AppModel>(this)](bool confirmed) {
        if (confirmed && self)
            self->formatSelectedCard();
    });
}

void AppModel::formatSelectedCard()
{
    const std::optional<CardVolume> selected = selectedCard();
    if (m_shuttingDown || !canFormatSelectedCard() || !selected)
        return;
    const CardVolume card = *selected;
    setFormatState(FormatState::formattingCard(card.name));
    m_formattingCardPath = card.url;

    const std::shared_ptr<const Ledger> ledger = m_ledger;
    const std::optional<QString> destination = m_settings->destinationPath();
    const ShortClipSkip skip = m_session ? m_session->skippedShort() : ShortClipSkip{};
    const FileRules rules = m_settings->fileRules();
    const CardInventory inventory = *m_cardInventory;
    const std::shared_ptr<const CardFormatter> formatter = m_formatter;
    runInBackground(
        [card, ledger, destination, skip, rules, inventory, formatter] {
            // The last look at the card, after the formatter's own checks: a fresh scan against what the user saw.
            const StillReadyCheck stillReady =
                StillReadyCheck::atConfirmation(card, rules, ledger->entriesByKey(), inventory, skip);
            std::optional<QString> destinationVolume;
            if (destination) {
                const QStorageInfo volume(*destination);
                if (volume.isValid())
                    destinationVolume = volume.rootPath();
            }
            return formatter->format(card, destination, destinationVolume, stillReady);
        },
        [this, card](const FormatOutcome &outcome) { applyFormatOutcome(card, outcome); });
}

void AppModel::applyFormatOutcome(const CardVolume &card, const FormatOutcome &outcome)
{
    m_formattingCardPath.reset();
    if (outcome.kind != FormatOutcome::formatted) {
        setFormatState(FormatState::failedWith(outcome.text));
        m_importPrompter->offloadEnded();
        Q_EMIT formatFinished();
        return;
    }
    setFormatState(FormatState::formattedCard(outcome.name));
    m_importPrompter->offloadEnded();
    setCardInventory(CardInventory{});
    const QString path = outcome.mountPoint.value_or(card.url);
    if (m_settings->ejectAfterOffload()) {
        ejectCard(CardVolume{path, outcome.name, std::nullopt});
        Q_EMIT formatFinished();
        return;
    }
    bool found = false;
    for (const CardVolume &listed : m_watcher->cards()) {
        if (listed.url == path) {
            select(listed, true);
            found = true;
            break;
        }
    }
    if (!found)
        m_pendingFormattedMount = path;
    Q_EMIT formatFinished();
}

// Quitting

bool AppModel::shutDown(QDeadlineTimer deadline)
{
    m_shuttingDown = true;
    // The ledger's save gets the end of the budget whatever the copy does: a copy hanging on its destination must not
    // take the time in which its verified copies reach the disk.
    const QDeadlineTimer workDeadline =
        deadline.isForever() ? deadline
                             : QDeadlineTimer(std::max<qint64>(0, deadline.remainingTime() - ledgerSaveReserveMsecs));
    bool runEnded = true;
    if (const std::shared_ptr<OffloadSession> session = m_session;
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
    m_stopping->store(true);
    m_stopSource.request_stop();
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

// Published state

void AppModel::confirm(const Confirmation &confirmation, std::function<void(bool)> answer)
{
    if (!m_windows) {
        answer(false);
        return;
    }
    m_windows->confirm(confirmation, std::move(answer));
}

void AppModel::setSession(std::shared_ptr<OffloadSession> session)
{
    const bool replaced = session.get() != m_session.get();
    m_session = std::move(session);
    m_sessionLink = std::make_unique<QObject>();
    if (m_session) {
        OffloadSession *s = m_session.get();
        QObject *link = m_sessionLink.get();
        // Not the progress: it changes after every chunk copied, and what shows it follows it through a coalescer.
        for (auto signal :
             {&OffloadSession::phaseChanged, &OffloadSession::newClipsChanged, &OffloadSession::projectInputChanged,
              &OffloadSession::cameraIDChanged, &OffloadSession::summaryChanged,
              &OffloadSession::cardRemovedChanged, &OffloadSession::missingCopyCountChanged,
              &OffloadSession::skippedShortChanged, &OffloadSession::outsideDatesCountChanged,
              &OffloadSession::reoffloadModeChanged, &OffloadSession::includedCategoriesChanged})
            connect(s, signal, link, [this] { Q_EMIT changed(); });
        // Installing a session primes its project before this point, so only the user's own edits arrive here.
        connect(s, &OffloadSession::projectInputChanged, link, [this, s] { m_typedProject = s->projectInput(); });
    }
    if (replaced && m_windows) {
        m_windows->cancelThumbnails();
        m_windows->closePreview();
    }
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

void AppModel::setSelectedCardID(const std::optional<QString> &id)
{
    if (id == m_selectedCardID)
        return;
    m_selectedCardID = id;
    Q_EMIT selectedCardIDChanged();
    Q_EMIT changed();
}

void AppModel::setScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
    Q_EMIT changed();
}

void AppModel::setShowingRecent(bool showing)
{
    if (showing == m_showingRecent)
        return;
    m_showingRecent = showing;
    Q_EMIT showingRecentChanged();
    Q_EMIT changed();
}

void AppModel::setEjecting(bool ejecting)
{
    if (ejecting == m_isEjecting)
        return;
    m_isEjecting = ejecting;
    Q_EMIT isEjectingChanged();
    Q_EMIT changed();
}

void AppModel::setEjectError(const std::optional<QString> &text)
{
    if (text == m_ejectError)
        return;
    m_ejectError = text;
    Q_EMIT ejectErrorChanged();
    Q_EMIT changed();
}

void AppModel::setCardInventory(const std::optional<CardInventory> &inventory)
{
    if (inventory == m_cardInventory)
        return;
    m_cardInventory = inventory;
    Q_EMIT cardInventoryChanged();
    Q_EMIT changed();
}

void AppModel::setFormatState(const FormatState &state)
{
    if (state == m_formatState)
        return;
    m_formatState = state;
    Q_EMIT formatStateChanged();
    Q_EMIT changed();
}

void AppModel::setMenuBarIconInserted(bool inserted)
{
    if (inserted == m_menuBarIconInserted)
        return;
    m_menuBarIconInserted = inserted;
    Q_EMIT menuBarIconInsertedChanged();
}
