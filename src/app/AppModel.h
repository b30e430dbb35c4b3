#pragma once

#include "app/AppWindows.h"
#include "app/CardEjector.h"
#include "app/FormatState.h"
#include "app/LoginItem.h"
#include "app/OffloadBlocker.h"
#include "app/PreviewPlan.h"
#include "app/SupportPromptStore.h"
#include "engine/CardFormatter.h"
#include "engine/FormatReadiness.h"
#include "engine/NamingContext.h"
#include "engine/OffloadSession.h"
#include "engine/PlannedFile.h"
#include "platform/DeviceWork.h"
#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/DurationReading.h"
#include "scanning/DurationScanner.h"
#include "scanning/Ledger.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "volumes/ImportHost.h"
#include "volumes/ImportPrompter.h"
#include "volumes/VolumeWatcher.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class QFileSystemWatcher;
class QTimer;
class MountMonitor;

// The one central model of Orvel: owns every store, the ledger, the volume watcher, the import prompter and the login
// item, follows each card from mount to selection, scan, offload, eject and erase, and publishes what the windows
// show. A main-thread object. Everything that touches a card or a destination (scans, classification, durations,
// planning, the destination's facts, ejecting, erasing) runs on the model's own worker pool on values copied on the
// main thread, and its result comes back to the main thread, where it is dropped when the card it was for is no
// longer the selected one.
class AppModel : public QObject, public ImportHost
{
    Q_OBJECT
    Q_PROPERTY(bool menuBarIconInserted READ menuBarIconInserted NOTIFY menuBarIconInsertedChanged)
    Q_PROPERTY(std::optional<QString> selectedCardID READ selectedCardID NOTIFY selectedCardIDChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool showingRecent READ showingRecent WRITE setShowingRecent NOTIFY showingRecentChanged)
    Q_PROPERTY(bool isEjecting READ isEjecting NOTIFY isEjectingChanged)
    Q_PROPERTY(std::optional<QString> ejectError READ ejectError NOTIFY ejectErrorChanged)
    Q_PROPERTY(std::optional<CardInventory> cardInventory READ cardInventory NOTIFY cardInventoryChanged)
    Q_PROPERTY(std::optional<QString> offloadBlocker READ offloadBlocker NOTIFY changed)

public:
    // Callers name the format state as the model's own.
    using FormatState = ::FormatState;

    // The parts the model is built from. Whatever is left empty is made as the running application makes it: the
    // stores on their default files, the watcher on the system's mounts, the prompter with desktop notifications,
    // UDisks2 for ejecting and erasing, FFmpeg for durations.
    struct Parts
    {
        Defaults *defaults = nullptr; // the settings' database, also for the model's one-time keys; none: in memory
        std::unique_ptr<AppSettings> settings;
        std::shared_ptr<Ledger> ledger;
        std::unique_ptr<CameraStore> cameras;
        std::unique_ptr<DestinationStore> destinations;
        std::unique_ptr<PresetStore> presets;
        std::unique_ptr<SupportPromptStore> supportPrompt;
        std::unique_ptr<VolumeWatcher> watcher;
        std::unique_ptr<ImportPrompter> importPrompter;
        std::unique_ptr<LoginItem> loginItem;
        std::shared_ptr<const CardFormatter> formatter;
        std::shared_ptr<const CardEjector> ejector;
        std::shared_ptr<const DurationReading> durationReader;
        // Reads the destination folder's facts, on a worker; none: DestinationFacts::read.
        std::function<DestinationFacts(const QString &path)> destinationReader;
        // Running under tests: nothing that touches the desktop (notifications, the login item, the appearance, the
        // drive watch of the destinations), the presets and the support prompt in memory when the model makes them.
        // The watcher still starts with `startWatching`: tests give it a mount source of their own.
        bool testHost = false;
        bool startWatching = true;
    };

    explicit AppModel(Parts parts, QObject *parent = nullptr);
    // Waits a bounded time for the work still running; see shutDown().
    ~AppModel() override;

    // The windows, once they exist. Not owned; may be null.
    void setWindows(AppWindows *windows);

    AppSettings &settings() const { return *m_settings; }
    Ledger &ledger() const { return *m_ledger; }
    const std::shared_ptr<Ledger> &sharedLedger() const { return m_ledger; }
    CameraStore &cameras() const { return *m_cameras; }
    DestinationStore &destinations() const { return *m_destinations; }
    PresetStore &presets() const { return *m_presets; }
    SupportPromptStore &supportPrompt() const { return *m_supportPrompt; }
    VolumeWatcher &watcher() const { return *m_watcher; }
    ImportPrompter &importPrompter() const { return *m_importPrompter; }
    LoginItem &loginItem() const { return *m_loginItem; }

    bool menuBarIconInserted() const { return m_menuBarIconInserted; }
    std::optional<QString> selectedCardID() const { return m_selectedCardID; }
    const std::shared_ptr<OffloadSession> &session() const { return m_session; }
    bool isScanning() const { return m_isScanning; }
    bool showingRecent() const { return m_showingRecent; }
    void setShowingRecent(bool showing);
    bool isEjecting() const { return m_isEjecting; }
    std::optional<QString> ejectError() const { return m_ejectError; }
    std::optional<CardInventory> cardInventory() const { return m_cardInventory; }
    FormatState formatState() const { return m_formatState; }
    const DurationScanner::Cache &durationCache() const { return m_durationCache; }

    // An offload is running.
    bool isBusy() const override;
    // A finished run whose outcome has problems is on screen: it keeps the selection, whatever cards come and go,
    // until the user has seen it and pressed "Done".
    bool holdsOutcome() const;
    std::optional<CardVolume> selectedCard() const;

    // Card arrival, selection and scanning.
    void select(const CardVolume &card, bool keepFormatState);
    void showForImport(const CardVolume &card) override;
    void finishSession();

    // Ejecting.
    void ejectCard(const CardVolume &card);

    // Offload readiness and start.
    std::optional<QString> offloadBlocker() const;
    OffloadBlockerInput blockerInput() const;
    // Checks, plans off the main thread and starts the session; returns at once. The session is running when
    // `offloadStarted` is emitted.
    void startOffload();
    QString cameraTokenValue(const OffloadSession &session) const;
    NamingContext namingContext(const OffloadSession &session) const;
    void selectCamera(const std::optional<QUuid> &id);
    // What the plan shown before an offload starts is made from: what the start plans with, the destination's names
    // included; the session's own plan once it runs. Planned on a worker.
    PreviewPlanRequest previewPlanRequest(const OffloadSession &session) const;
    bool previewHasPlaceholders(const OffloadSession &session) const;
    // The destination folder as last read: the one source of its existence, read-only state and space, for the
    // blocker and the gauge alike. Read again when the destination or the mounts change, after each scan, at each
    // start and each run's end, when a window of the application is activated, and while an offload is ready to
    // start: every few seconds and whenever the folder or its parent changes, so that space freed or a folder made
    // outside Orvel unblocks the offload.
    std::optional<DestinationFacts> destinationFacts() const { return m_destinationFacts; }
    // The folder the facts were read for (the destination may have changed since).
    std::optional<QString> destinationFactsPath() const { return m_destinationFactsPath; }
    // Reads the facts again off the main thread. While a read of the same folder runs, it is read once more when that
    // one answers, so that a hung folder never holds more than one thread.
    void refreshDestinationFacts();
    // How often the facts are read while an offload is ready.
    static constexpr int destinationRereadMsecs = 3000;

    // Re-offload modes and card history.
    void setReoffloadMode(ReoffloadMode mode);
    qsizetype selectedCardHistoryCount() const;
    void confirmForgetSelectedCardHistory();
    void forgetLedgerEntry(const LedgerEntry &entry);

    // Destinations and presets.
    void useFavorite(const FavoriteDestination &favorite);
    void chooseOtherDestination();
    bool useDroppedFolder(const QString &path);
    void addCurrentDestinationToFavorites();
    void applyPreset(const OffloadPreset &preset);
    OffloadPreset currentSetupAsPreset(const QString &name) const;
    OffloadPreset saveCurrentSetupAsPreset(const QString &name);
    void updateActivePresetFromCurrentSetup();
    bool activePresetIsEdited() const;
    static bool presetDiffersFrom(const OffloadPreset &preset, const AppSettings &settings,
                                  const std::optional<QString> &destinationPath);

    // Formatting.
    std::optional<FormatReadiness> formatReadiness() const;
    bool canFormatSelectedCard() const;
    void confirmFormatSelectedCard();
    void formatSelectedCard();

    // Quitting: refuses new work, cancels a running offload and waits for its end (every verified copy recorded),
    // waits for the model's workers and for the ledger to be on disk, all within `deadline`, whose last second is kept
    // for the ledger whatever the copy does. Call it while the event loop still runs (from aboutToQuit). True when
    // everything ended in time.
    bool shutDown(QDeadlineTimer deadline);
    bool isShutDown() const { return m_shuttingDown; }

    // ImportHost.
    bool askToImport() const override;
    bool prefersPanelPrompts() const override;
    QStringList destinationPaths() const override;
    QSet<QString> ignoredImportIdentities() const override;
    QList<CardVolume> mountedCards() const override;
    bool isFormatting() const override;
    void ignoreImports(const CardVolume &card) override;

Q_SIGNALS:
    // Something the windows show changed: the model's own state, the session's or a store's.
    void changed();
    void menuBarIconInsertedChanged();
    void selectedCardIDChanged();
    void sessionChanged();
    void isScanningChanged();
    void showingRecentChanged();
    void isEjectingChanged();
    void ejectErrorChanged();
    void cardInventoryChanged();
    void formatStateChanged();
    void destinationFactsChanged();
    // Background results reaching the main thread, for whoever waits on them.
    void scanFinished(const QString &cardPath, bool applied);
    void offloadStarted();
    void ejectFinished();
    void formatFinished();
    void inventoryRefreshed();

private:
    struct ScanResult
    {
        CardInventory inventory;
        DurationScanner::Result durations;
    };
    struct StartPlan
    {
        QList<Clip> clips;      // what was planned
        NamingContext context;  // with which names
        DestinationFacts destination;
        QList<PlannedFile> plan;
        // Set instead of a plan when the card, classified again after recovery, no longer matches the session's
        // classification: the session takes this one and the plan is made again from it.
        std::optional<CardInventory> reclassified;
    };

    void wireSubscriptions();
    void observeMenuBarSettings();
    void cardInserted(const CardVolume &card, bool isNewMount);
    void cardRemoved(const CardVolume &card);
    void clearSelection();
    // Selects a card that came or was asked for, unless a held outcome keeps the selection: then after "Done".
    void selectArrived(const CardVolume &card);
    void install(const std::shared_ptr<OffloadSession> &session);
    void applyScan(const CardVolume &card, quint64 generation, const ScanResult &result);
    void offloadFinished(const std::weak_ptr<OffloadSession> &session, const OffloadSummary &summary);
    void refreshInventory(const std::shared_ptr<OffloadSession> &session);
    void applyStartPlan(const std::weak_ptr<OffloadSession> &session, const QString &destination,
                        const StartPlan &start);
    void applyFormatOutcome(const CardVolume &card, const FormatOutcome &outcome);
    void fileRulesDelivered(const FileRules &rules);
    void applyDestinationFacts(const QString &path, const DestinationFacts &facts);
    // Starts or stops the periodic reading and the watch of the destination as an offload becomes ready or not.
    void followDestinationReadiness();
    void watchDestination();

    void setSession(std::shared_ptr<OffloadSession> session);
    void setSelectedCardID(const std::optional<QString> &id);
    void setScanning(bool scanning);
    void setEjecting(bool ejecting);
    void setEjectError(const std::optional<QString> &text);
    void setCardInventory(const std::optional<CardInventory> &inventory);
    void setFormatState(const FormatState &state);
    void setMenuBarIconInserted(bool inserted);
    void confirm(const Confirmation &confirmation, std::function<void(bool)> answer);
    bool isCardListed(const CardVolume &card) const;
    ShortClipRule shortRule() const;
    bool oneTimeKeySet(const QString &key) const;
    void setOneTimeKey(const QString &key);

    // Runs `work` on the model's pool and hands its result to `apply` on the main thread, unless the model is gone or
    // shutting down by then.
    template<typename Work, typename Apply>
    void runInBackground(Work work, Apply apply);

    Defaults *const m_defaults;
    const bool m_testHost;
    std::unique_ptr<AppSettings> m_settings;
    std::shared_ptr<Ledger> m_ledger;
    std::unique_ptr<CameraStore> m_cameras;
    std::unique_ptr<DestinationStore> m_destinations;
    std::unique_ptr<PresetStore> m_presets;
    std::unique_ptr<SupportPromptStore> m_supportPrompt;
    std::unique_ptr<VolumeWatcher> m_watcher;
    std::unique_ptr<ImportPrompter> m_importPrompter;
    std::unique_ptr<LoginItem> m_loginItem;
    std::shared_ptr<const CardFormatter> m_formatter;
    std::shared_ptr<const CardEjector> m_ejector;
    std::shared_ptr<const DurationReading> m_durationReader;
    // Shared with the scans that use it, so that a scan still running at the end keeps it alive.
    std::shared_ptr<DurationScanner> m_durationScanner;
    std::unique_ptr<MountMonitor> m_driveMonitor;
    AppWindows *m_windows = nullptr;

    bool m_menuBarIconInserted = false;
    std::optional<QString> m_selectedCardID;
    std::shared_ptr<OffloadSession> m_session;
    std::unique_ptr<QObject> m_sessionLink; // the session's change signals reach the model through it
    bool m_isScanning = false;
    quint64 m_scanGeneration = 0; // the newest scan; older results are dropped
    std::optional<CardVolume> m_deferredSelection; // came while an outcome was held; selected at "Done"
    // What the user last typed as the project: the session that replaces one because the selection moved or the card
    // was scanned again starts with it. The settings remember only what a run used; an emptied field starts from that.
    QString m_typedProject;
    bool m_showingRecent = false;
    bool m_isEjecting = false;
    std::optional<QString> m_ejectError;
    std::optional<CardInventory> m_cardInventory;
    FormatState m_formatState;
    std::optional<QString> m_formattingCardPath;
    std::optional<QString> m_pendingFormattedMount;
    DurationScanner::Cache m_durationCache;
    std::function<DestinationFacts(const QString &path)> m_destinationReader;
    std::optional<DestinationFacts> m_destinationFacts;
    std::optional<QString> m_destinationFactsPath;
    quint64 m_destinationReading = 0;           // the newest reading asked for; older answers are dropped
    std::optional<QString> m_destinationReadPath; // the folder of the read still running
    quint64 m_destinationReadGeneration = 0;    // and its generation
    bool m_destinationRereading = false;        // asked again while it ran
    QTimer *m_destinationTimer = nullptr;
    QFileSystemWatcher *m_destinationWatch = nullptr;
    bool m_starting = false;          // an offload start is being planned
    std::optional<FileRules> m_lastFileRules;
    bool m_keepRunningInMenuBar = false;

    std::shared_ptr<std::atomic_bool> m_stopping;
    std::stop_source m_stopSource; // asks background reads to stop at the end
    bool m_shuttingDown = false;
    // Last: its jobs' answers reach the model only while everything above exists.
    DeviceWork m_work;
};
