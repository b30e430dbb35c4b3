#pragma once

#include "scanning/CardRef.h"
#include "scanning/Ledger.h"

#include <QObject>

#include <functional>
#include <optional>

class CardController;
class LeftCards;
class CardActions;
class CardQuestions;
class ModelWork;
class SupportPromptStore;
class WindowsLink;

// What Orvel remembers of earlier offloads, as the user sees and edits it: the recent offloads shown or not, the
// selected card's history and forgetting it or one entry, and the count of clean offloads that decides when the
// support card may ask. A main-thread part of the application model.
class HistoryController : public QObject
{
    Q_OBJECT

public:
    // What the controller works with; all of it outlives the controller.
    struct Parts
    {
        Ledger &ledger;
        SupportPromptStore &supportPrompt;
        const WindowsLink &windows; // told why a card's history was not forgotten
        const ModelWork &work;      // once it is closed, nothing is forgotten any more
        CardController &cards;      // the selected card, scanned again once its history is forgotten
        const LeftCards &left;      // the sessions of the cards the selection left, as they change
        CardQuestions &questions;   // asks before a card's history is forgotten
        CardActions &actions;       // whether the card could be erased now (which forgetting takes away); told of it
        std::function<bool()> isBusy; // an offload runs
    };

    explicit HistoryController(Parts parts, QObject *parent = nullptr);

    bool showingRecent() const { return m_showingRecent; }
    void setShowingRecent(bool showing);

    qsizetype selectedCardHistoryCount() const;
    // What the user must know before offloading when the record of earlier offloads was found damaged as Orvel
    // started, or its disk failed to read it: how many copies were kept of it, where the rest is, and what to check;
    // and how many copies came back from a record set aside at an earlier start, and which such record turned out
    // damaged, losing what it recorded after the damage. None when it was read whole.
    std::optional<QString> damageNotice() const;
    // Asks first about `card`, which must still be connected when the user confirms; the card, when it is the selected
    // one, is scanned again after it is forgotten, so that its files count as new.
    void confirmForgetHistory(const CardRef &card);
    void forgetLedgerEntry(const LedgerEntry &entry);

    // An offload ended; a clean one counts towards the support card. Saved at once: the end may be the quit's.
    void countOffload(bool clean);
    // An offload starts: the support card never stands in front of a run.
    void hideSupportCard();

Q_SIGNALS:
    void showingRecentChanged();

private:
    bool isBusy() const { return m_isBusy && m_isBusy(); }
    // Asks about `card` with its facts as they are now; `changed` says what changed since it was last asked (empty:
    // asked for the first time).
    void ask(const CardRef &card, const QString &changed);
    // The forget question holds the facts its card has now, selected or not: asked again with them once forgetting
    // would take away a readiness to format the card did not have when asked, or no longer has.
    void followQuestion();

    Ledger &m_ledger;
    SupportPromptStore &m_supportPrompt;
    const WindowsLink &m_windows;
    const ModelWork &m_work;
    CardController &m_cards;
    CardQuestions &m_questions;
    CardActions &m_actions;
    const std::function<bool()> m_isBusy;
    bool m_showingRecent = false;
};
