#pragma once

#include "app/cards/CopyWatch.h"

#include <QObject>

#include <memory>

class CardActions;
class CardController;
class LeftCards;
class CardQuestions;
struct CardInventory;
class Ledger;
class ModelWork;
class OffloadSession;

// Keeps what the card on screen holds judged against the ledger and the destination: the card is classified again
// when the ledger changes while it waits to be offloaded, when a run of it ends, and when its copies at the
// destination go or come back while it waits or its finished row is up. A card that a question is open about is
// followed the same way while another card is selected, so that the question holds that card's facts. Each
// judgement lands in the card's session, the one keeper of what the card holds. A main-thread part of the application
// model; the judging runs in the model's background work.
class CardJudge : public QObject
{
    Q_OBJECT

public:
    // What the judge works with; all of it outlives it.
    struct Parts
    {
        std::shared_ptr<Ledger> ledger;
        ModelWork &work;
        const CardController &cards;  // the session on screen, and whether it is being scanned
        const LeftCards &left;        // the sessions of the cards the selection left, as they change
        const CardActions &actions;   // whether the card is being ejected or erased
        const CardQuestions &questions; // the card a question is open about
        int copyWatchPeriodMsecs = CopyWatch::periodMsecs; // how often the card's copies are looked at
    };

    explicit CardJudge(Parts parts, QObject *parent = nullptr);

    // The session's card compared with the ledger again, after its run.
    void refreshInventory(const std::shared_ptr<OffloadSession> &session);

Q_SIGNALS:
    // A run's card was compared with the ledger again (refreshInventory), for whoever waits on it.
    void inventoryRefreshed();

private:
    void followLedger();
    // A scan is in: a change of the ledger that came while it ran is judged now.
    void scanFinished(bool applied);
    // Looks at the card's copies while it waits on screen, before a run or with its finished row up, and not while
    // anything else is reading or changing the card.
    void followCopies();
    void copiesChanged(const CardInventory &now);
    // Looks at the copies of the card a question is open about while the selection is on another card, in the
    // session kept for it, as long as it could be erased.
    void followAskedCopies();
    void askedCopiesChanged(const CardInventory &now);

    const std::shared_ptr<Ledger> m_ledger;
    ModelWork &m_work;
    const CardController &m_cards;
    const CardActions &m_actions;
    const CardQuestions &m_questions;
    CopyWatch *m_copies;
    CopyWatch *m_askedCopies;
    std::weak_ptr<OffloadSession> m_asked; // the session kept for the asked card, while its copies are looked at
    bool m_judgingLedger = false;          // the shown card is being judged against the ledger again
    bool m_ledgerChangedMeanwhile = false; // while a scan or that judgement ran: the card is judged once more after it
};
