#include "app/cards/CardActions.h"

#include "app/ModelWork.h"
#include "app/StatusLine.h"
#include "app/cards/CardController.h"
#include "app/cards/LeftCards.h"
#include "app/cards/CardQuestions.h"
#include "engine/StillReadyCheck.h"
#include "scanning/DurationFormatting.h"
#include "stores/AppSettings.h"
#include "volumes/ImportPrompter.h"
#include "volumes/VolumeWatcher.h"

#include <QPointer>

#include <utility>

namespace {

std::optional<FormatReadiness> readiness(const CardFacts &facts)
{
    const std::optional<CardInventory> inventory = facts.inventory();
    if (!inventory)
        return std::nullopt;
    return FormatReadiness(*inventory, facts.session->skippedShort());
}

QString removedSentence(const QString &name)
{
    return name + QStringLiteral(" was removed, so it wasn’t formatted.");
}

} // namespace

CardActions::CardActions(Parts parts, QObject *parent)
    : QObject(parent),
      m_settings(parts.settings),
      m_prompter(parts.prompter),
      m_windows(parts.windows),
      m_status(parts.status),
      m_work(parts.work),
      m_cards(parts.cards),
      m_questions(parts.questions),
      m_ejector(std::move(parts.ejector)),
      m_eraseParts{std::move(parts.ledger),         parts.work,
                   parts.cards,                     parts.watcher,
                   std::move(parts.formatter),      std::move(parts.heldCardRecord),
                   std::move(parts.mountTable),     std::move(parts.sample),
                   parts.checkTiming},
      m_rescan(parts.cards, parts.scanner, parts.work)
{
    connect(&m_cards, &CardController::selectedAfresh, this, [this] { setErase({}); });
    for (auto signal : {&CardController::selectedCardIDChanged, &CardController::sessionChanged,
                        &CardController::sessionStateChanged})
        connect(&m_cards, signal, this, &CardActions::showFormatState);
    for (auto signal : {&CardController::sessionStateChanged, &CardController::sessionChanged,
                        &CardController::isScanningChanged})
        connect(&m_cards, signal, this, &CardActions::followQuestion);
    connect(&parts.left, &LeftCards::leftCardChanged, this, &CardActions::showFormatState);
    // A card that leaves unselected takes its refusal with it at once, and its outcome is said then.
    connect(&parts.watcher, &VolumeWatcher::cardsChanged, this, &CardActions::showFormatState);
    connect(&parts.left, &LeftCards::leftCardChanged, this, &CardActions::followQuestion);
    connect(this, &CardActions::isEjectingChanged, this, &CardActions::followQuestion);
}

void CardActions::followQuestion()
{
    const std::optional<CardQuestions::Open> open = m_questions.open();
    // A card that left closes its question by itself.
    if (!open || open->confirmation.kind != Confirmation::format || m_cards.refusal(open->card))
        return;
    const std::optional<CardFacts> facts = m_cards.factsOf(open->card);
    // Being scanned again: its facts come with its new session.
    if (!facts || !facts->session)
        return;
    if (readiness(*facts) == open->confirmation.readiness)
        return;
    if (canFormat(open->card)) {
        m_questions.withdraw(std::nullopt);
        confirmFormat(open->card);
        return;
    }
    const CardInventory inventory = facts->session->inventory();
    const QString identity = open->card.volume().volumeIdentity();
    const QSet<QString> discarding =
        StillReadyCheck::discardedKeys(inventory, facts->session->skippedShort(), identity);
    m_questions.withdraw(FormatReadiness::notReadyReason(inventory, identity, discarding, open->card.name)
                             .value_or(QStringLiteral("“") + open->card.name
                                       + QStringLiteral("” can’t be formatted now, so it wasn’t formatted.")));
}

// Ejecting

void CardActions::ejectCard(const CardVolume &card)
{
    if (m_ejecting || m_work.isClosed())
        return;
    const CardRef ejected = CardRef::of(card);
    setEjectFailure(ejected, std::nullopt);
    setEjecting(ejected);
    const std::shared_ptr<const CardEjector> ejector = m_ejector;
    const QString mountPoint = card.url;
    m_work.run(this, [ejector, mountPoint] { return ejector->eject(mountPoint); },
               [this, ejected](const Expected<void> &done) {
                   if (!done)
                       setEjectFailure(ejected, QStringLiteral("Couldn’t eject ") + ejected.name
                                                    + QStringLiteral(": ") + done.error());
                   setEjecting(std::nullopt);
                   Q_EMIT ejectFinished();
               });
}

void CardActions::setEjectFailure(const CardRef &card, const std::optional<QString> &text)
{
    const qsizetype dropped =
        m_ejectFailures.removeIf([&card](const Refusal &failure) { return failure.card == card; });
    if (text)
        m_ejectFailures.append({card, *text});
    if (text || dropped > 0)
        Q_EMIT ejectFailuresChanged();
}

std::optional<QString> CardActions::ejectFailure(const CardVolume &card) const
{
    for (const Refusal &failure : m_ejectFailures)
        if (failure.card.names(card))
            return failure.text;
    return std::nullopt;
}

void CardActions::eject(const CardRef &card)
{
    if (const std::optional<QString> why = m_cards.refusal(card)) {
        m_windows.tell(*why);
        return;
    }
    ejectCard(*m_cards.connected(card));
}

// Formatting

std::optional<FormatReadiness> CardActions::formatReadiness() const
{
    // A card that was pulled can't be formatted: nothing is said of whether it would be ready.
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    if (session && session->cardRemoved())
        return std::nullopt;
    return readiness(CardFacts{session, true});
}

bool CardActions::canFormatSelectedCard() const
{
    const std::optional<CardVolume> card = m_cards.selectedCard();
    return card && canFormat(CardRef::of(*card));
}

bool CardActions::canFormat(const CardRef &card) const
{
    const std::optional<CardFacts> facts = m_cards.factsOf(card);
    return facts && canFormat(card, *facts);
}

bool CardActions::canFormat(const CardRef &card, const CardFacts &facts) const
{
    if (m_cards.refusal(card))
        return false;
    const std::optional<FormatReadiness> ready = readiness(facts);
    // Unreadable items may hold footage nobody has seen: a card with any is not erased.
    if (!ready || ready->fileCount == 0 || ready->notOffloaded + ready->missingCopies != 0
        || ready->unreadableItems != 0)
        return false;
    if (m_cards.isBusy() || m_ejecting || m_cards.isFormatting() || (facts.selected && m_cards.isScanning()))
        return false;
    return !facts.session || !facts.session->cardRemoved();
}

void CardActions::confirmFormat(const CardRef &card)
{
    if (const std::optional<QString> why = m_cards.refusal(card)) {
        m_windows.tell(*why);
        return;
    }
    const std::optional<CardFacts> facts = m_cards.factsOf(card);
    if (!facts || !canFormat(card, *facts))
        return;
    const std::optional<FormatReadiness> ready = readiness(*facts);
    // Copies kept on the card itself would be erased with it, yet the question would call them verified and their
    // folder an ignored item: the card is not offered, and the pane says where the copies are.
    if (const std::optional<QString> onCard =
            ready->copiesOnCardReason(card.volume().url, card.name)) {
        refuse(card, *onCard);
        return;
    }
    // Asked again: the user has answered the last refusal.
    dropRefusal(card);
    m_questions.askAbout(card,
                         {Confirmation::format, card.name, 0, ready,
                          DurationFormatting::threshold(double(m_settings.shortClipSeconds()))},
                         [self = QPointer<CardActions>(this), card] {
                             if (self)
                                 self->formatCard(card);
                         });
}

void CardActions::formatCard(const CardRef &offered)
{
    if (m_work.isClosed())
        return;
    if (const std::optional<QString> why = m_cards.refusal(offered)) {
        m_windows.tell(*why);
        return;
    }
    // The card's facts as the window shows them, read once: the erase works with them from here to its outcome.
    const std::optional<CardFacts> facts = m_cards.factsOf(offered);
    if (!facts || !canFormat(offered, *facts)) {
        // Asked while every file had its copy; since then something changed on the card or at the destination.
        const std::optional<CardInventory> inventory = facts ? facts->inventory() : std::nullopt;
        // The sentence goes to the format status of the selected card, so only that card's refusal is told there.
        if (facts && facts->selected && inventory && !m_cards.isBusy() && !m_cards.isFormatting()) {
            const QString identity = offered.volume().volumeIdentity();
            const QSet<QString> discarding =
                StillReadyCheck::discardedKeys(*inventory, facts->session->skippedShort(), identity);
            if (const std::optional<QString> why =
                    FormatReadiness::notReadyReason(*inventory, identity, discarding, offered.name))
                refuse(offered, *why);
        }
        return;
    }
    // Another card took the selection while the question was open: the window shows this card again, as the user
    // saw it when asked, while it is erased.
    if (!facts->selected)
        m_cards.returnTo(offered, *facts);
    m_refusals.removeIf([&offered](const Refusal &refusal) { return refusal.card == offered; });
    auto *erase = new CardErase(m_eraseParts,
                                {offered, facts->session, m_settings.destinationPath(), m_settings.fileRules()}, this);
    m_erase = erase;
    connect(erase, &CardErase::stateChanged, this, [this, erase] {
        if (m_erase == erase)
            setErase(erase->state());
    });
    connect(erase, &CardErase::ended, this, [this, erase](const CardErase::End &end) {
        if (m_erase == erase)
            m_erase = nullptr;
        // Given back, the card may be mounted elsewhere now (another card of its label took its mount point): the
        // outcome is its own, told where it is.
        applyFormatOutcome(end.back ? CardRef::of(*end.back) : erase->card(), end.outcome, end.left);
    });
    connect(erase, &CardErase::cardLeftHeld, this,
            [this, card = offered](HeldCardRecord::Left left) { Q_EMIT cardLeftHeld(card, left); });
    setErase(erase->state());
}

void CardActions::stopFormatCheck(const CardRef &card)
{
    // The erase's end follows once the card is given back, as any erase's does.
    if (m_erase && m_erase->card() == card)
        (void)m_erase->stop();
}

void CardActions::historyForgotten(const CardRef &card)
{
    dropRefusal(card);
}

void CardActions::applyFormatOutcome(const CardRef &offered, const FormatOutcome &outcome,
                                     HeldCardRecord::Left left)
{
    const CardVolume card = offered.volume();
    if (outcome.kind != FormatOutcome::formatted) {
        m_shown = {};
        if (m_cards.refusal(offered)) {
            // Pulled while it was erased (while another program held it, say): its leaving was let be then, as the
            // erase unmounts it itself, and is followed now. The sentence stays with the card while its row does.
            m_cards.cardRemoved(card);
            // A card the erase left unmounted has no row either, though it was never removed: the outcome says where
            // it is.
            const bool leftUnmounted =
                outcome.left.kind == CardLeft::unmounted && left == HeldCardRecord::Left::unmounted;
            const QString text = leftUnmounted ? outcome.text : removedSentence(card.name);
            const std::optional<CardVolume> selected = m_cards.selectedCard();
            if (selected && offered.names(*selected))
                setErase(FormatState::failedWith(text));
            else
                m_status.say(text);
        } else {
            refuse(offered, outcome.text, true);
        }
        m_prompter.offloadEnded();
        // What stopped the erase may be on the card now (a file that came meanwhile): the row and the pane show the
        // card as it is, not as it was when the user asked.
        if (const std::optional<CardVolume> selected = m_cards.selectedCard();
            selected && m_cards.selectedCardID() == selected->url && offered.names(*selected))
            if (const std::optional<CardVolume> connected = m_cards.connected(offered))
                m_rescan.scanAgain(*connected);
        Q_EMIT formatFinished();
        return;
    }
    setErase(FormatState::formattedCard(outcome.name));
    m_prompter.offloadEnded();
    // The card holds nothing now, whatever its session was shown with.
    if (const std::shared_ptr<OffloadSession> &session = m_cards.session())
        session->setInventory(CardInventory{});
    const QString path = outcome.mountPoint.value_or(card.url);
    if (m_settings.ejectAfterOffload())
        ejectCard(CardVolume{path, outcome.name, std::nullopt});
    else
        m_cards.selectErasedAt(path);
    Q_EMIT formatFinished();
}

void CardActions::refuse(const CardRef &card, const QString &text, bool outcome)
{
    m_refusals.removeIf([&card](const Refusal &refusal) { return refusal.card == card; });
    m_refusals.append({card, text, outcome});
    showFormatState();
}

void CardActions::dropRefusal(const CardRef &card)
{
    if (m_refusals.removeIf([&card](const Refusal &refusal) { return refusal.card == card; }) > 0)
        showFormatState();
}

void CardActions::showFormatState()
{
    // A card that left takes its sentence with it; offloading it again is the user's answer to it.
    const std::shared_ptr<OffloadSession> &session = m_cards.session();
    const bool running = session && session->phase() == OffloadSession::Phase::running;
    const std::optional<CardVolume> selected = m_cards.selectedCard();
    m_refusals.removeIf([&](const Refusal &refusal) {
        const bool left = m_cards.refusal(refusal.card).has_value();
        // Pulled after its erase was refused, or while it ran and before the removal was seen: while its run stays
        // on screen, it says what became of the erase.
        if (left && selected && refusal.card.names(*selected) && m_shown.kind == FormatState::idle)
            m_shown = FormatState::failedWith(removedSentence(refusal.card.name));
        // What an erase came to goes with its card's row, not from the user's sight: the status line keeps it.
        if (left && refusal.outcome)
            m_status.say(refusal.text);
        return left || (running && refusal.card.names(session->card()));
    });
    if (m_ejectFailures.removeIf([&](const Refusal &failure) { return m_cards.refusal(failure.card).has_value(); }) > 0)
        Q_EMIT ejectFailuresChanged();
    FormatState shown = m_shown;
    if (selected && shown.kind == FormatState::idle)
        for (const Refusal &refusal : std::as_const(m_refusals))
            if (refusal.card.names(*selected))
                shown = FormatState::failedWith(refusal.text);
    setAndSignal(*this, m_toldRefusals, m_refusals, &CardActions::refusalsChanged);
    setAndSignal(*this, m_formatState, shown, &CardActions::formatStateChanged);
}

std::optional<QString> CardActions::refusal(const CardVolume &card) const
{
    for (const Refusal &refusal : m_refusals)
        if (refusal.card.names(card))
            return refusal.text;
    return std::nullopt;
}
