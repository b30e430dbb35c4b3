#pragma once

#include "app/AppWindows.h"
#include "app/cards/CardEjector.h"
#include "app/cards/CopyWatch.h"
#include "app/cards/FormatState.h"
#include "engine/CardFormatter.h"
#include "engine/FormatReadiness.h"
#include "engine/OffloadSession.h"
#include "platform/DeviceWork.h"
#include "platform/SetAndSignal.h"
#include "scanning/CardInventory.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"
#include "scanning/DurationReading.h"
#include "scanning/DurationScanner.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AppSettings;
class ImportPrompter;
class Ledger;
class ModelWork;
class VolumeWatcher;
class WindowsLink;

// The cards and the one selected: each card from its mount to its selection, its scan into a session, its ejection
// and its erasing, and the prompt that a card's arrival may raise. A main-thread part of the application model; the
// scans, ejections and erasing run in the model's background work, which a quit stops through its one stop token,
// and a scan's answer is dropped when the card it was for is no longer the selected one.
class CardController : public QObject
{
    Q_OBJECT

public:
    // What the controller works with; all of it outlives the controller.
    struct Parts
    {
        AppSettings &settings;
        std::shared_ptr<Ledger> ledger;
        VolumeWatcher &watcher;       // the cards; it tells the controller of each card that comes and goes
        ImportPrompter &prompter;     // asks whether to import a card that came while Orvel was not in front
        const WindowsLink &windows;   // brought forward, asked to confirm, and told when the session is replaced
        ModelWork &work;              // scans, ejecting and erasing run there
        std::shared_ptr<const CardFormatter> formatter;
        std::shared_ptr<const CardEjector> ejector;
        std::shared_ptr<const DurationReading> durationReader;
        std::function<bool()> offloadStarting; // a start is being planned: the card is not erased meanwhile
        bool testHost = false; // never brings the main window forward
    };

    explicit CardController(Parts parts, QObject *parent = nullptr);

    std::optional<QString> selectedCardID() const { return m_selectedCardID; }
    const std::shared_ptr<OffloadSession> &session() const { return m_session; }
    bool isScanning() const { return m_isScanning; }
    bool isEjecting() const { return m_isEjecting; }
    std::optional<QString> ejectError() const { return m_ejectError; }
    std::optional<CardInventory> cardInventory() const { return m_cardInventory; }
    FormatState formatState() const { return m_formatState; }
    const DurationScanner::Cache &durationCache() const { return m_durationCache; }

    // An offload is running.
    bool isBusy() const;
    // A finished run whose outcome has problems is on screen: it keeps the selection, whatever cards come and go,
    // until the user has seen it and pressed "Done".
    bool holdsOutcome() const;
    bool isFormatting() const;
    std::optional<CardVolume> selectedCard() const;
    // The card is still among the mounted ones, as the same volume.
    bool isCardListed(const CardVolume &card) const;

    // What an action offered for a card still asks of it when the user chooses it.
    enum class Binding {
        mounted,  // the card is still connected (an import, the finished run's eject)
        selected, // and it is still the selected card (the card's actions, the format and forget questions)
    };
    // Why an action offered for `card` must not act now, in one plain sentence; none while it may. It never acts on
    // another card instead.
    std::optional<QString> refusal(const CardRef &card, Binding binding) const;
    // Asks `confirmation` about `card`, the selected card; `confirmed` runs only when the user confirms while the
    // card is still the selected one. The question closes by itself as soon as the card leaves or the selection
    // moves.
    void askAbout(const CardRef &card, const Confirmation &confirmation, std::function<void()> confirmed);

    void cardInserted(const CardVolume &card, bool isNewMount);
    void cardRemoved(const CardVolume &card);
    void select(const CardVolume &card, bool keepFormatState);
    // The card as an import prompt or the tray offered it; nothing but a sentence why when it has left.
    void showForImport(const CardVolume &card);
    void finishSession();
    void ejectCard(const CardVolume &card);
    // The user's eject of the card it was offered for.
    void eject(const CardRef &card, Binding binding);

    // The session's card compared with the ledger again, after its run.
    void refreshInventory(const std::shared_ptr<OffloadSession> &session);
    // The selected card as classified again by someone else (the start, before it plans).
    void takeInventory(const CardInventory &inventory) { setCardInventory(inventory); }

    std::optional<FormatReadiness> formatReadiness() const;
    bool canFormatSelectedCard() const;
    // The format question about `card`, which must be the selected card; erases it when confirmed.
    void confirmFormat(const CardRef &card);
    void formatCard(const CardRef &card);

Q_SIGNALS:
    // A card's new session, before it takes the place of the one there was: whoever starts offloads primes it here.
    void sessionCreated(const std::shared_ptr<OffloadSession> &session);
    // The user typed a project into the session on screen.
    void projectTyped(const QString &project);
    void selectedCardIDChanged();
    // Another session took the place of the one there was (or none).
    void sessionChanged();
    // The session on screen changed something it shows (not its progress).
    void sessionStateChanged();
    void isScanningChanged();
    void isEjectingChanged();
    void ejectErrorChanged();
    void cardInventoryChanged();
    void formatStateChanged();
    // Background results reaching the main thread, for whoever waits on them.
    void scanFinished(const QString &cardPath, bool applied);
    void ejectFinished();
    void formatFinished();
    void inventoryRefreshed();

private:
    void followLedger();
    // Looks at the card's copies while it waits on screen, before a run or with its finished row up, and not while
    // anything else is reading or changing the card.
    void followCopies();
    void copiesChanged(const CardInventory &now);
    struct ScanResult
    {
        CardInventory inventory;
        DurationScanner::Result durations;
    };

    void wireSubscriptions();
    // Closes the open question once its card is no longer the one it asked about.
    void followQuestion();
    void clearSelection();
    // Selects a card that came or was asked for, unless a held outcome keeps the selection: then after "Done".
    void selectArrived(const CardVolume &card);
    void install(const std::shared_ptr<OffloadSession> &session);
    void applyScan(const CardVolume &card, quint64 generation, const ScanResult &result);
    void applyFormatOutcome(const CardVolume &card, const FormatOutcome &outcome);
    void fileRulesDelivered(const FileRules &rules);
    ShortClipRule shortRule() const;

    void setSession(std::shared_ptr<OffloadSession> session);
    void setSelectedCardID(const std::optional<QString> &id)
    {
        setAndSignal(*this, m_selectedCardID, id, &CardController::selectedCardIDChanged);
    }
    void setScanning(bool scanning) { setAndSignal(*this, m_isScanning, scanning, &CardController::isScanningChanged); }
    void setEjecting(bool ejecting) { setAndSignal(*this, m_isEjecting, ejecting, &CardController::isEjectingChanged); }
    void setEjectError(const std::optional<QString> &text)
    {
        setAndSignal(*this, m_ejectError, text, &CardController::ejectErrorChanged);
    }
    void setCardInventory(const std::optional<CardInventory> &inventory)
    {
        setAndSignal(*this, m_cardInventory, inventory, &CardController::cardInventoryChanged);
    }
    void setFormatState(const FormatState &state) { setAndSignal(*this, m_formatState, state, &CardController::formatStateChanged); }

    AppSettings &m_settings;
    const std::shared_ptr<Ledger> m_ledger;
    VolumeWatcher &m_watcher;
    ImportPrompter &m_prompter;
    const WindowsLink &m_windows;
    ModelWork &m_work;
    const std::function<bool()> m_offloadStarting;
    const std::shared_ptr<const CardFormatter> m_formatter;
    const std::shared_ptr<const CardEjector> m_ejector;
    // Shared with the scans that use it, so that a scan still running at the end keeps it alive.
    const std::shared_ptr<DurationScanner> m_durationScanner;
    const bool m_testHost;

    std::optional<QString> m_selectedCardID;
    std::shared_ptr<OffloadSession> m_session;
    std::unique_ptr<QObject> m_sessionLink; // the session's change signals reach the controller through it
    bool m_isScanning = false;
    WorkGeneration m_scans; // the newest scan; older results are dropped
    std::optional<CardVolume> m_deferredSelection; // came while an outcome was held; selected at "Done"
    bool m_isEjecting = false;
    std::optional<QString> m_ejectError;
    std::optional<CardInventory> m_cardInventory;
    FormatState m_formatState;
    std::optional<QString> m_formattingCardPath;
    std::optional<QString> m_pendingFormattedMount;
    DurationScanner::Cache m_durationCache;
    std::optional<FileRules> m_lastFileRules;
    CopyWatch *m_copies;

    // The question open about a card, if any.
    struct Question
    {
        quint64 id = 0;
        CardRef card;
        Confirmation confirmation;
    };
    std::optional<Question> m_question;
    quint64 m_questions = 0;
};
