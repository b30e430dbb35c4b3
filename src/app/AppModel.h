#pragma once

#include "app/AppWindows.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/cards/CardJudge.h"
#include "app/cards/CardQuestions.h"
#include "app/cards/CardScanner.h"
#include "app/cards/LeftCards.h"
#include "app/cards/CardEjector.h"
#include "app/destination/DestinationController.h"
#include "app/cards/FormatState.h"
#include "app/history/HistoryController.h"
#include "app/LoginItem.h"
#include "app/ModelWork.h"
#include "app/StatusLine.h"
#include "app/cards/HeldCards.h"
#include "app/offload/OffloadBlocker.h"
#include "app/offload/OffloadController.h"
#include "app/presets/PresetController.h"
#include "app/destination/PreviewPlanner.h"
#include "app/support/SupportPromptStore.h"
#include "engine/CardFormatter.h"
#include "engine/FormatReadiness.h"
#include "engine/NamingContext.h"
#include "engine/OffloadSession.h"
#include "engine/PlannedFile.h"
#include "platform/BusyPatience.h"
#include "platform/DeviceWork.h"
#include "platform/MountMonitor.h"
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

// The owner of the application's parts: every store, the ledger, the volume watcher, the import prompter, the login
// item and the controllers that follow each concern: the cards and the selected one (CardController), the questions
// asked about a card (CardQuestions), ejecting and erasing it (CardActions), judging it against the ledger and the
// destination (CardJudge), starting an offload and its end (OffloadController), the destination (DestinationController), the presets (PresetController)
// and the history of offloads (HistoryController), and the one plan of the names shown before a copy that the media
// stage and the destination stage read (PreviewPlanner). It builds each controller from what that controller uses (stores,
// ledger, watcher, windows, the background work, the siblings it reaches), wires the few signals between them, and
// answers the import prompter as its host; it reads and decides nothing else. No controller knows the model, and no
// view is given it: a view is given the controller, store or part it shows and connects to its signals.
// A main-thread object. Everything that touches a card or a destination (scans, classification, durations, planning,
// ejecting, erasing) runs in the model's background work (ModelWork) on values copied on the main thread, and its
// result comes back to the main thread, where it is dropped when the card it was for is no longer the selected one.
class AppModel : public QObject, public ImportHost
{
    Q_OBJECT

public:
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
        // How the last look before an erase reads the blocks it compares (none: from the files), and when it tells how
        // far it is (none: the application's timing).
        SampleRead::Reader formatCheckSample;
        std::optional<FormatCheckRun::Timing> formatCheckTiming;
        std::shared_ptr<const CardEjector> ejector;
        // Where the card held for an erase is recorded until it is given back (none: the application's data folder),
        // and how a card an erase left read-only or unmounted is given back (none: through UDisks2).
        std::optional<QString> heldCardRecord;
        HeldCards::GiveBack giveBack;
        // Where the cards are mounted, as the erase and the giving back read it to say where a card was left (none:
        // the system's).
        MountTable::Reader mountTable;
        // How long UDisks2's eject and erase ask a card that a program still uses again, and who is told of each busy
        // answer; the model's quit ends the asking.
        BusyPatience busyPatience;
        std::shared_ptr<const DurationReading> durationReader;
        // Reads the destination folder's facts, on a worker; none: DestinationFacts::read.
        std::function<DestinationFacts(const QString &path)> destinationReader;
        // Follows the drives coming and going, for the destinations; none: the system's mount table, except under
        // tests.
        std::unique_ptr<MountMonitor> driveMonitor;
        // Running under tests: nothing that touches the desktop (notifications, the login item, the appearance, the
        // drive watch of the destinations unless given one), the presets and the support prompt in memory when the model makes them.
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
    CardScanner &cardScanner() const { return *m_cardScanner; }
    CardQuestions &cardQuestions() const { return *m_questions; }
    CardActions &cardActions() const { return *m_cardActions; }
    // The cards an erase left read-only or unmounted.
    HeldCards &heldCards() const { return *m_heldCards; }
    // What happened on its own where no card's row can say it.
    StatusLine &statusLine() const { return *m_status; }
    CardJudge &cardJudge() const { return *m_judge; }
    OffloadController &offloadController() const { return *m_offload; }
    DestinationController &destinationController() const { return *m_destination; }
    PresetController &presetController() const { return *m_presetActions; }
    HistoryController &historyController() const { return *m_history; }
    // The names shown before a copy, planned once for the card on screen.
    PreviewPlanner &previewPlanner() const { return *m_previewPlanner; }

    // Quitting: refuses new work, cancels a running offload and waits for its end (every verified copy recorded),
    // waits for the model's background work and for the ledger to be on disk, all within `deadline`, whose last second is kept
    // for the ledger whatever the copy does. Call it while the event loop still runs (from aboutToQuit). True when
    // everything ended in time.
    bool shutDown(QDeadlineTimer deadline);
    bool isShutDown() const { return m_work.isClosed(); }

    // ImportHost. Whether an offload runs is also what every controller is told when it asks.
    bool isBusy() const override { return m_cards->isBusy(); }
    void showForImport(const CardVolume &card) override { m_cards->showForImport(card); }
    bool askToImport() const override;
    bool prefersPanelPrompts() const override;
    QStringList destinationPaths() const override;
    QSet<QString> ignoredImportIdentities() const override;
    QList<CardVolume> mountedCards() const override;
    bool isFormatting() const override { return m_cards->isFormatting(); }
    void ignoreImports(const CardVolume &card) override;

private:
    void wireControllers();
    void observeMenuBarSettings();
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
    std::unique_ptr<CardScanner> m_cardScanner;

    // Children of the model, made once the stores exist; each is given the siblings it reaches.
    DestinationController *m_destination = nullptr;
    PresetController *m_presetActions = nullptr;
    HistoryController *m_history = nullptr;
    OffloadController *m_offload = nullptr;
    LeftCards *m_leftCards = nullptr;
    CardController *m_cards = nullptr;
    CardQuestions *m_questions = nullptr;
    CardActions *m_cardActions = nullptr;
    HeldCards *m_heldCards = nullptr;
    StatusLine *m_status = nullptr;
    CardJudge *m_judge = nullptr;
    PreviewPlanner *m_previewPlanner = nullptr;

    bool m_keepRunningInMenuBar = false;
    // Last: its jobs' answers reach the model only while everything above exists.
    ModelWork m_work;
};
