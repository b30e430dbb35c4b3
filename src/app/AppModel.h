#pragma once

#include "app/AppWindows.h"
#include "app/cards/CardController.h"
#include "app/cards/CardEjector.h"
#include "app/destination/DestinationController.h"
#include "app/cards/FormatState.h"
#include "app/HistoryController.h"
#include "app/LoginItem.h"
#include "app/ModelWork.h"
#include "app/offload/OffloadBlocker.h"
#include "app/offload/OffloadController.h"
#include "app/PresetController.h"
#include "app/destination/PreviewPlan.h"
#include "app/support/SupportPromptStore.h"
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
class MountMonitor;

// The one central model of Orvel: owns every store, the ledger, the volume watcher, the import prompter and the login
// item, and the controllers that follow each concern: the cards and the selected one (CardController), starting an
// offload and its end (OffloadController), the destination (DestinationController), the presets (PresetController)
// and the history of offloads (HistoryController). It builds each controller from what that controller uses (stores,
// ledger, watcher, windows, the background work, the siblings it reaches) and wires the few signals between them; no
// controller knows the model. Each controller signals what it changed, and a view connects to the controller of what
// it shows. The model stays the one entry for the views that act on several concerns, with the members they call.
// A main-thread object. Everything that touches a card or a destination (scans, classification, durations, planning,
// ejecting, erasing) runs in the model's background work (ModelWork) on values copied on the main thread, and its
// result comes back to the main thread, where it is dropped when the card it was for is no longer the selected one.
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
    AppWindows *windows() const { return m_windows.get(); }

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

    CardController &cardController() const { return *m_cards; }
    OffloadController &offloadController() const { return *m_offload; }
    DestinationController &destinationController() const { return *m_destination; }
    PresetController &presetController() const { return *m_presetActions; }
    HistoryController &historyController() const { return *m_history; }

    bool menuBarIconInserted() const { return m_menuBarIconInserted; }
    std::optional<QString> selectedCardID() const { return m_cards->selectedCardID(); }
    const std::shared_ptr<OffloadSession> &session() const { return m_cards->session(); }
    bool isScanning() const { return m_cards->isScanning(); }
    bool showingRecent() const { return m_history->showingRecent(); }
    void setShowingRecent(bool showing) { m_history->setShowingRecent(showing); }
    bool isEjecting() const { return m_cards->isEjecting(); }
    std::optional<QString> ejectError() const { return m_cards->ejectError(); }
    std::optional<CardInventory> cardInventory() const { return m_cards->cardInventory(); }
    FormatState formatState() const { return m_cards->formatState(); }
    const DurationScanner::Cache &durationCache() const { return m_cards->durationCache(); }

    // An offload is running.
    bool isBusy() const override { return m_cards->isBusy(); }
    // A finished run whose outcome has problems is on screen: it keeps the selection, whatever cards come and go,
    // until the user has seen it and pressed "Done".
    bool holdsOutcome() const { return m_cards->holdsOutcome(); }
    std::optional<CardVolume> selectedCard() const { return m_cards->selectedCard(); }

    // Card arrival, selection and scanning.
    void select(const CardVolume &card, bool keepFormatState) { m_cards->select(card, keepFormatState); }
    void showForImport(const CardVolume &card) override { m_cards->showForImport(card); }
    void finishSession() { m_cards->finishSession(); }

    // Ejecting: `ejectCard` as the application decides it (after a run, after an erase); `eject` as the user asked it
    // of the card it was offered for.
    void ejectCard(const CardVolume &card) { m_cards->ejectCard(card); }
    void eject(const CardRef &card) { m_cards->eject(card); }

    // Offload readiness and start.
    std::optional<QString> offloadBlocker() const { return m_offload->offloadBlocker(); }
    // Checks, plans off the main thread and starts the session; returns at once. The session is running when
    // `offloadStarted` is emitted.
    void startOffload() { m_offload->startOffload(); }
    QString cameraTokenValue(const OffloadSession &session) const { return m_offload->cameraTokenValue(session); }
    NamingContext namingContext(const OffloadSession &session) const { return m_offload->namingContext(session); }
    void selectCamera(const std::optional<QUuid> &id) { m_offload->selectCamera(id); }
    PreviewPlanRequest previewPlanRequest(const OffloadSession &session) const
    {
        return m_offload->previewPlanRequest(session);
    }
    bool previewHasPlaceholders(const OffloadSession &session) const
    {
        return m_offload->previewHasPlaceholders(session);
    }
    std::optional<DestinationFacts> destinationFacts() const { return m_destination->facts(); }
    std::optional<QString> destinationFactsPath() const { return m_destination->factsPath(); }
    void refreshDestinationFacts() { m_destination->refresh(); }

    // Re-offload modes and card history.
    void setReoffloadMode(ReoffloadMode mode) { m_offload->setReoffloadMode(mode); }
    qsizetype selectedCardHistoryCount() const { return m_history->selectedCardHistoryCount(); }
    void confirmForgetHistory(const CardRef &card) { m_history->confirmForgetHistory(card); }
    void forgetLedgerEntry(const LedgerEntry &entry) { m_history->forgetLedgerEntry(entry); }

    // Destinations and presets.
    void useFavorite(const FavoriteDestination &favorite) { m_destination->useFavorite(favorite); }
    void chooseOtherDestination() { m_destination->chooseOtherDestination(); }
    bool useDroppedFolder(const QString &path) { return m_destination->useDroppedFolder(path); }
    void addCurrentDestinationToFavorites() { m_destination->addCurrentDestinationToFavorites(); }
    void applyPreset(const OffloadPreset &preset) { m_presetActions->applyPreset(preset); }
    OffloadPreset currentSetupAsPreset(const QString &name) const
    {
        return m_presetActions->currentSetupAsPreset(name);
    }
    OffloadPreset saveCurrentSetupAsPreset(const QString &name)
    {
        return m_presetActions->saveCurrentSetupAsPreset(name);
    }
    void updateActivePresetFromCurrentSetup() { m_presetActions->updateActivePresetFromCurrentSetup(); }
    bool activePresetIsEdited() const { return m_presetActions->activePresetIsEdited(); }
    static bool presetDiffersFrom(const OffloadPreset &preset, const AppSettings &settings,
                                  const std::optional<QString> &destinationPath)
    {
        return PresetController::presetDiffersFrom(preset, settings, destinationPath);
    }

    // Formatting.
    std::optional<FormatReadiness> formatReadiness() const { return m_cards->formatReadiness(); }
    bool canFormatSelectedCard() const { return m_cards->canFormatSelectedCard(); }
    void confirmFormat(const CardRef &card) { m_cards->confirmFormat(card); }

    // Quitting: refuses new work, cancels a running offload and waits for its end (every verified copy recorded),
    // waits for the model's background work and for the ledger to be on disk, all within `deadline`, whose last second is kept
    // for the ledger whatever the copy does. Call it while the event loop still runs (from aboutToQuit). True when
    // everything ended in time.
    bool shutDown(QDeadlineTimer deadline);
    bool isShutDown() const { return m_work.isClosed(); }


    // ImportHost.
    bool askToImport() const override;
    bool prefersPanelPrompts() const override;
    QStringList destinationPaths() const override;
    QSet<QString> ignoredImportIdentities() const override;
    QList<CardVolume> mountedCards() const override;
    bool isFormatting() const override { return m_cards->isFormatting(); }
    void ignoreImports(const CardVolume &card) override;

Q_SIGNALS:
    void menuBarIconInsertedChanged();
    // The controllers' own signals, under the model's names.
    void selectedCardIDChanged();
    void sessionChanged();
    void isScanningChanged();
    void showingRecentChanged();
    void isEjectingChanged();
    void ejectErrorChanged();
    void cardInventoryChanged();
    void formatStateChanged();
    void destinationFactsChanged();
    void scanFinished(const QString &cardPath, bool applied);
    void offloadStarted();
    void ejectFinished();
    void formatFinished();
    void inventoryRefreshed();

private:
    void forwardControllerSignals();
    void observeMenuBarSettings();
    void setMenuBarIconInserted(bool inserted);
    bool oneTimeKeySet(const QString &key) const;
    void setOneTimeKey(const QString &key);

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
    std::unique_ptr<MountMonitor> m_driveMonitor;
    WindowsLink m_windows;

    // Children of the model, made once the stores exist; each reads the others through the model.
    DestinationController *m_destination = nullptr;
    PresetController *m_presetActions = nullptr;
    HistoryController *m_history = nullptr;
    OffloadController *m_offload = nullptr;
    CardController *m_cards = nullptr;

    bool m_menuBarIconInserted = false;
    bool m_keepRunningInMenuBar = false;
    // Last: its jobs' answers reach the model only while everything above exists.
    ModelWork m_work;
};
