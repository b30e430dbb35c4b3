#pragma once

#include "app/AppWindows.h"
#include "app/cards/ArrivalPrompt.h"
#include "app/cards/CardFacts.h"
#include "app/cards/CardScanner.h"
#include "app/cards/KeptChoices.h"
#include "engine/OffloadSession.h"
#include "platform/SetAndSignal.h"
#include "scanning/CardInventory.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class ImportPrompter;
class LeftCards;
class ModelWork;
class SessionRules;
class VolumeWatcher;

// The cards and the one selected: each card from its mount to its selection, and its scan into a session that takes
// the settings' file rules. A main-thread part of the application model; the scans run in the card scanner, and a
// scan's answer is dropped when the card it was for is no longer the selected one. The prompt a card's arrival may
// raise is the arrival prompt's; the sessions the selection leaves are kept by the left cards. What the card holds is
// kept once, by its session (inventory()).
class CardController : public QObject
{
    Q_OBJECT

public:
    // What the controller works with; all of it outlives the controller.
    struct Parts
    {
        AppSettings &settings;
        CardScanner &scanner;         // scans the card selected, in the model's background work
        LeftCards &left;              // keeps the sessions the selection leaves, for a question or menu about them
        VolumeWatcher &watcher;       // the cards; it tells the controller of each card that comes and goes
        ImportPrompter &prompter;     // asks whether to import a card that came while Orvel was not in front
        const WindowsLink &windows;   // brought forward, told why, and told when the session is replaced
        ModelWork &work;              // closed at a quit: nothing is selected or scanned from then on
        // A start of the session is being planned: its offload runs from the press of Offload.
        std::function<bool(const OffloadSession &)> offloadStarting;
        bool testHost = false; // never brings the main window forward
    };

    explicit CardController(Parts parts, QObject *parent = nullptr);
    ~CardController() override;

    std::optional<QString> selectedCardID() const { return m_selectedCardID; }
    const std::shared_ptr<OffloadSession> &session() const { return m_session; }
    bool isScanning() const { return m_isScanning; }
    // What the selected card holds, as its session keeps it; none while it is scanned.
    std::optional<CardInventory> cardInventory() const;

    // An offload runs: from the press of Offload (while its start is planned, the space checked and earlier runs
    // recovered) until its copying ends. Meanwhile no other card takes the selection and the card is not erased.
    bool isBusy() const;
    // A finished run whose outcome has problems is on screen: it keeps the selection, whatever cards come and go,
    // until the user has seen it and pressed "Done".
    bool holdsOutcome() const;
    // A card is being erased: it keeps the selection, and its leaving and coming back are the erase's own.
    bool isFormatting() const { return m_erasing.has_value(); }
    std::optional<CardVolume> selectedCard() const;
    // The card is still among the mounted ones, as the same volume.
    bool isCardListed(const CardVolume &card) const;

    // Why an action offered for `card` must not act now, in one plain sentence: the card has left (another volume at
    // its mount point is not it); none while it is still connected, selected or not. It never acts on another card.
    std::optional<QString> refusal(const CardRef &card) const;
    // The mounted volume that is `card`, if it is still connected.
    std::optional<CardVolume> connected(const CardRef &card) const;

    // What the window showed of `card`, if it is selected or the selection left it while it stayed connected.
    std::optional<CardFacts> factsOf(const CardRef &card) const;
    // Takes the selection back to a card the selection left, as it was shown then, without scanning it again.
    void returnTo(const CardRef &card, const CardFacts &facts);

    void cardInserted(const CardVolume &card, bool isNewMount);
    void cardRemoved(const CardVolume &card);
    // Selects the card and scans it, as the user asked (a click or key on the card list, an erase or forgetting of
    // history they confirmed): the selection is then theirs, and an arriving card leaves it alone. `keepFormatState`:
    // what was told of an erase still stands (the erased card itself, or the same card scanned again), else the
    // selection starts afresh.
    void select(const CardVolume &card, bool keepFormatState);

    // The user did something in the window (a click, a key, an edit, a menu, a question): the card selected is the one
    // they work with from now on, even when Orvel selected it on its own (at launch, as it arrived). Until then an
    // arriving card may take its place.
    void noteUserActed();
    // A card that arrived without taking the selection, until the user looks at it (selects it) or it leaves.
    bool isUnseen(const QString &path) const { return m_unseen.contains(path); }
    // The card as an import prompt or the tray offered it; nothing but a sentence why when it has left.
    void showForImport(const CardVolume &card);
    void finishSession();
    // The card's offload history was forgotten: what the window knows of it is judged again.
    void historyForgotten(const CardRef &card);

    // An erase of the card at `path` begins: the card stays selected, and its leaving is not a removal, until the
    // erase has ended. Its row is the erase's to keep (VolumeWatcher::hold), through the unmounting and mounting again
    // that hold the card still for its check, until the erase lets it go, which may be after it ended.
    void eraseBegins(const QString &path);
    void eraseEnded();
    // The selected card was scanned again (CardRescan): when `current`, the fresh session replaces the one on screen.
    void rescanned(const CardVolume &card, const CardScanner::Result &result, bool current);
    // The erased card comes back at `path`: it is selected there, at once when it is mounted, else as soon as it is,
    // without a prompt and keeping what was told of the erase.
    void selectErasedAt(const QString &path);

Q_SIGNALS:
    // A card's new session, before it takes the place of the one there was: whoever starts offloads primes it here.
    void sessionCreated(const std::shared_ptr<OffloadSession> &session);
    // The user typed a project into the session on screen.
    void projectTyped(const QString &project);
    void selectedCardIDChanged();
    // Another session took the place of the one there was (or none).
    void sessionChanged();
    // The session on screen changed something it shows (not its progress), its inventory included.
    void sessionStateChanged();
    void isScanningChanged();
    // A card became unseen (it arrived beside the user's work) or was seen or left.
    void unseenChanged();
    // A card is selected afresh, by the user or as it arrives: what was told of an earlier erase no longer stands.
    void selectedAfresh();
    // Background results reaching the main thread, for whoever waits on them.
    void scanFinished(const QString &cardPath, bool applied);
    // The card an erase held is back at another mount point, the same card: told before anything else of it changes
    // (its selection, session or row), so that whoever remembers it by its path follows it there.
    void cardMoved(const CardVolume &from, const CardVolume &to);

private:
    // The card an erase held is back at another mount point (another card of its label took its own meanwhile): the
    // same card, so whatever was kept of it at `from` is kept at `to`.
    void follow(const CardVolume &from, const CardVolume &to);
    void clearSelection();
    // Selects a card that came or was asked for, unless a held outcome keeps the selection: then after "Done".
    // `orvels`: the selection is Orvel's own, not the user's request.
    // True when it is selected now.
    bool selectArrived(const CardVolume &card, bool orvels);
    // Whom a selection is for: Orvel's own choice (a launch, an arrival, the card after one that left) is given up to
    // the next card that comes as long as the user has not acted on it.
    enum class Chooser
    {
        user,
        orvel,
    };
    // By value: the card is often the session's own (a rescan, Done), and the session may go as soon as the
    // selection lets it go.
    void choose(CardVolume card, bool keepFormatState, Chooser chooser);
    // Nobody works with the selected card: none is selected, it has gone, or Orvel chose it and the user has not acted
    // on it since. An arriving card may then take its place.
    bool selectionIsFree() const;
    // The run on screen is the user's work until "Done": a card arriving meanwhile waits for it.
    bool runOnScreen() const;
    void setUnseen(const QString &path, bool unseen);
    void install(const std::shared_ptr<OffloadSession> &session);
    void rescan();

    void setSession(std::shared_ptr<OffloadSession> session);
    void setSelectedCardID(const std::optional<QString> &id)
    {
        setAndSignal(*this, m_selectedCardID, id, &CardController::selectedCardIDChanged);
    }
    void setScanning(bool scanning) { setAndSignal(*this, m_isScanning, scanning, &CardController::isScanningChanged); }

    LeftCards &m_left; // the selection's sessions, kept as it leaves them
    VolumeWatcher &m_watcher;
    const WindowsLink &m_windows;
    ModelWork &m_work;
    const std::function<bool(const OffloadSession &)> m_offloadStarting;
    CardScanner &m_scanner;
    ArrivalPrompt m_arrivals;
    SessionRules *m_rules;

    std::optional<QString> m_selectedCardID;
    std::shared_ptr<OffloadSession> m_session;
    std::unique_ptr<QObject> m_sessionLink; // the session's change signals reach the controller through it
    bool m_isScanning = false;
    std::optional<CardVolume> m_deferredSelection; // came while a run was on screen; selected at "Done"
    // The selection is Orvel's own (a launch, an arrival, the card after one that left) and the user has not acted on
    // it since.
    bool m_orvelsChoice = false;
    QSet<QString> m_unseen;                        // mount points of the cards that came beside the user's work
    std::optional<QString> m_erasing;              // the mount point of the card being erased
    std::optional<QString> m_pendingFormattedMount;
    KeptChoices m_choices; // what was chosen for the cards whose session is not on screen
};
