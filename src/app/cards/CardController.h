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
        // A start of the session is being planned: its offload runs from the press of Offload.
        std::function<bool(const OffloadSession &)> offloadStarting;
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

    // An offload runs: from the press of Offload (while its start is planned, the space checked and earlier runs
    // recovered) until its copying ends. Meanwhile no other card takes the selection and the card is not erased.
    bool isBusy() const;
    // A finished run whose outcome has problems is on screen: it keeps the selection, whatever cards come and go,
    // until the user has seen it and pressed "Done".
    bool holdsOutcome() const;
    bool isFormatting() const;
    std::optional<CardVolume> selectedCard() const;
    // The card is still among the mounted ones, as the same volume.
    bool isCardListed(const CardVolume &card) const;

    // Why an action offered for `card` must not act now, in one plain sentence: the card has left (another volume at
    // its mount point is not it); none while it is still connected, selected or not. It never acts on another card.
    std::optional<QString> refusal(const CardRef &card) const;
    // Asks `confirmation` about `card`; `confirmed` runs only when the user confirms while the card is still
    // connected. The question stays open while the selection moves to other cards, and closes by itself, with one
    // sentence saying what was not done, when its card leaves.
    void askAbout(const CardRef &card, const Confirmation &confirmation, std::function<void()> confirmed);
    // The actions menu of `card` closed because the card left: the user is told that nothing was done to it.
    void menuWithdrawn(const CardRef &card);

    void cardInserted(const CardVolume &card, bool isNewMount);
    void cardRemoved(const CardVolume &card);
    void select(const CardVolume &card, bool keepFormatState);
    // The card as an import prompt or the tray offered it; nothing but a sentence why when it has left.
    void showForImport(const CardVolume &card);
    void finishSession();
    void ejectCard(const CardVolume &card);
    // The user's eject of the card it was offered for, while it is connected.
    void eject(const CardRef &card);

    // The session's card compared with the ledger again, after its run.
    void refreshInventory(const std::shared_ptr<OffloadSession> &session);
    // The selected card as classified again by someone else (the start, before it plans).
    void takeInventory(const CardInventory &inventory) { setCardInventory(inventory); }

    std::optional<FormatReadiness> formatReadiness() const;
    bool canFormatSelectedCard() const;
    // The card may be erased now, judged on what the window showed of it: the selected card, or a card the selection
    // has left since its actions were offered while it stayed connected.
    bool canFormat(const CardRef &card) const;
    // The format question about `card`; erases it when confirmed, taking the selection back to it if another card
    // took it meanwhile.
    void confirmFormat(const CardRef &card);
    void formatCard(const CardRef &card);
    // The card's offload history was forgotten: what the window knows of it is judged again.
    void historyForgotten(const CardRef &card);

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
    // Closes the open question once its card has left, and says what was not done.
    void followQuestion();
    // What the window showed of a card whose actions may still be chosen: the selected card's session and inventory,
    // or those it had when the selection left it.
    struct CardFacts
    {
        std::shared_ptr<OffloadSession> session;
        std::optional<CardInventory> inventory;
        bool selected = false;
    };
    std::optional<CardFacts> factsOf(const CardRef &card) const;
    static std::optional<FormatReadiness> readiness(const CardFacts &facts);
    // The selection leaves the session on screen: kept while its card stays connected, for a question or menu about it.
    void leaveSelection(const QString &nextPath);
    // Takes the selection back to a card the selection left, as it was shown then, without scanning it again.
    void returnTo(const CardRef &card, const CardFacts &facts);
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
    const std::function<bool(const OffloadSession &)> m_offloadStarting;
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
    bool m_judgingLedger = false;          // the shown card is being judged against the ledger again
    bool m_ledgerChangedMeanwhile = false; // while a scan or that judgement ran: the card is judged once more after it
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

    // Cards the selection left while they stayed connected, as they were shown then; dropped when the card leaves or is
    // selected again.
    struct Left
    {
        CardRef card;
        std::shared_ptr<OffloadSession> session;
        std::optional<CardInventory> inventory;
    };
    QList<Left> m_left;
};
