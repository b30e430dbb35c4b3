#include "app/cards/CardJudge.h"

#include "app/ModelWork.h"
#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/cards/CardQuestions.h"
#include "app/cards/LeftCards.h"
#include "app/cards/LedgerRecovery.h"
#include "engine/OffloadSession.h"
#include "scanning/Ledger.h"

#include <utility>

CardJudge::CardJudge(Parts parts, QObject *parent)
    : QObject(parent),
      m_ledger(std::move(parts.ledger)),
      m_work(parts.work),
      m_cards(parts.cards),
      m_actions(parts.actions),
      m_questions(parts.questions),
      m_copies(new CopyWatch(m_ledger, parts.copyWatchPeriodMsecs, this)),
      m_askedCopies(new CopyWatch(m_ledger, parts.copyWatchPeriodMsecs, this))
{
    connect(m_ledger.get(), &Ledger::entriesChanged, this, &CardJudge::followLedger);
    connect(&m_cards, &CardController::scanFinished, this,
            [this](const QString &, bool applied) { scanFinished(applied); });
    connect(m_copies, &CopyWatch::changed, this, &CardJudge::copiesChanged);
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged,
                        &CardController::isScanningChanged})
        connect(&m_cards, signal, this, &CardJudge::followCopies);
    for (auto signal : {&CardActions::isEjectingChanged, &CardActions::formatStateChanged})
        connect(&m_actions, signal, this, &CardJudge::followCopies);

    connect(m_askedCopies, &CopyWatch::changed, this, &CardJudge::askedCopiesChanged);
    connect(&m_questions, &CardQuestions::openChanged, this, &CardJudge::followAskedCopies);
    for (auto signal : {&CardController::selectedCardIDChanged, &CardController::sessionChanged})
        connect(&m_cards, signal, this, &CardJudge::followAskedCopies);
    connect(&parts.left, &LeftCards::leftCardChanged, this, &CardJudge::followAskedCopies);
    for (auto signal : {&CardActions::isEjectingChanged, &CardActions::formatStateChanged})
        connect(&m_actions, signal, this, &CardJudge::followAskedCopies);
}

void CardJudge::refreshInventory(const std::shared_ptr<OffloadSession> &session)
{
    const std::shared_ptr<Ledger> ledger = m_ledger;
    m_work.run(
        this,
        [known = session->inventory(), ledger, identity = session->card().volumeIdentity()] {
            LedgerRecovery::recoverEarlierRuns(*ledger);
            return LedgerRecovery::reclassified(known, identity, *ledger);
        },
        [this, weak = std::weak_ptr<OffloadSession>(session)](const CardInventory &inventory) {
            if (const std::shared_ptr<OffloadSession> ran = weak.lock())
                ran->setInventory(inventory);
            Q_EMIT inventoryRefreshed();
        });
}

void CardJudge::scanFinished(bool applied)
{
    if (applied && std::exchange(m_ledgerChangedMeanwhile, false))
        followLedger();
}

// The ledger changed while a card waits to be offloaded (its history forgotten, an earlier run's copies recovered):
// the card's files are judged against it again, so that what the window shows to copy is what a start would copy.
// One judgement runs at a time. A change that comes while the card is scanned or judged may have come after that work
// read the ledger, so the card is judged once more when the work is in: the newest change always has the last word.
void CardJudge::followLedger()
{
    if (m_cards.isScanning() || m_judgingLedger) {
        m_ledgerChangedMeanwhile = true;
        return;
    }
    const std::shared_ptr<OffloadSession> session = m_cards.session();
    if (m_work.isClosed() || !session || session->phase() != OffloadSession::Phase::ready)
        return;
    m_judgingLedger = true;
    const std::shared_ptr<const Ledger> ledger = m_ledger;
    const CardInventory known = session->inventory();
    m_work.run(
        this,
        [known, ledger, identity = session->card().volumeIdentity()] {
            return LedgerRecovery::reclassified(known, identity, *ledger);
        },
        [this, weak = std::weak_ptr<OffloadSession>(session), known](const CardInventory &now) {
            m_judgingLedger = false;
            const std::shared_ptr<OffloadSession> current = weak.lock();
            const bool waiting =
                current && current == m_cards.session() && current->phase() == OffloadSession::Phase::ready;
            // Classified meanwhile by someone else (the copies watch, the start), perhaps against an older ledger:
            // judged again from there rather than overwritten.
            const bool replaced = waiting && current->inventory() != known;
            if (waiting && !replaced && now != known)
                current->setInventory(now);
            if (std::exchange(m_ledgerChangedMeanwhile, false) || replaced)
                followLedger();
        });
}

void CardJudge::followCopies()
{
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    const bool waiting = session && !m_work.isClosed() && !session->cardRemoved()
                         && (session->phase() == OffloadSession::Phase::ready
                             || session->phase() == OffloadSession::Phase::finished)
                         && !m_cards.isScanning() && !m_actions.isEjecting() && !m_cards.isFormatting();
    m_copies->follow(waiting ? m_cards.cardInventory() : std::nullopt,
                     session ? session->card().volumeIdentity() : QString());
}

// A copy went from the destination (or came back) outside Orvel: the card's readiness, and before a run what it
// offers to copy again, follow.
void CardJudge::copiesChanged(const CardInventory &now)
{
    if (const std::shared_ptr<OffloadSession> &session = m_cards.session(); session && !m_work.isClosed())
        session->setInventory(now);
}

// Only a card the selection left keeps its facts in a session of its own: the selected card's are followed above.
void CardJudge::followAskedCopies()
{
    const std::optional<CardQuestions::Open> open = m_questions.open();
    const std::optional<CardFacts> facts =
        open && !m_cards.refusal(open->card) ? m_cards.factsOf(open->card) : std::nullopt;
    const std::shared_ptr<OffloadSession> session = facts && !facts->selected ? facts->session : nullptr;
    const bool waiting = session && !m_work.isClosed() && !session->cardRemoved()
                         && session->phase() != OffloadSession::Phase::running && !m_actions.isEjecting()
                         && !m_cards.isFormatting();
    m_asked = waiting ? session : nullptr;
    m_askedCopies->follow(waiting ? std::optional(session->inventory()) : std::nullopt,
                          session ? session->card().volumeIdentity() : QString());
}

void CardJudge::askedCopiesChanged(const CardInventory &now)
{
    if (const std::shared_ptr<OffloadSession> asked = m_asked.lock(); asked && !m_work.isClosed())
        asked->setInventory(now);
}
