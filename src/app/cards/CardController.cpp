#include "app/cards/CardController.h"

#include "app/AppWindows.h"
#include "app/ModelWork.h"
#include "app/cards/CardScanner.h"
#include "app/cards/LeftCards.h"
#include "app/cards/SessionLink.h"
#include "app/cards/SessionRules.h"
#include "app/offload/OffloadOutcome.h"
#include "platform/Log.h"
#include "stores/AppSettings.h"
#include "volumes/VolumeWatcher.h"

#include <QPointer>

#include <utility>

CardController::CardController(Parts parts, QObject *parent)
    : QObject(parent),
      m_left(parts.left),
      m_watcher(parts.watcher),
      m_windows(parts.windows),
      m_work(parts.work),
      m_offloadStarting(std::move(parts.offloadStarting)),
      m_scanner(parts.scanner),
      m_arrivals({parts.settings, parts.prompter, parts.windows, parts.testHost}),
      m_rules(new SessionRules(parts.settings, this))
{
    connect(m_rules, &SessionRules::rescanNeeded, this, &CardController::rescan);
    VolumeWatcher &watcher = m_watcher;
    watcher.onCardInserted = [self = QPointer<CardController>(this)](const CardVolume &card, bool isNewMount) {
        if (self)
            self->cardInserted(card, isNewMount);
    };
    watcher.onCardRemoved = [self = QPointer<CardController>(this)](const CardVolume &card) {
        if (self)
            self->cardRemoved(card);
    };
    watcher.onCardMoved = [self = QPointer<CardController>(this)](const CardVolume &from, const CardVolume &to) {
        if (self)
            self->follow(from, to);
    };
}

CardController::~CardController() = default;

// The file rules' ignore patterns changed under a card waiting to be offloaded: it is scanned again, as it is.
void CardController::rescan()
{
    if (m_session && !m_isScanning && isCardListed(m_session->card()))
        choose(m_session->card(), true, m_orvelsChoice ? Chooser::orvel : Chooser::user);
}

// Derived state

std::optional<CardInventory> CardController::cardInventory() const
{
    return CardFacts{m_session, true}.inventory();
}

bool CardController::isBusy() const
{
    if (!m_session)
        return false;
    switch (m_session->phase()) {
    case OffloadSession::Phase::running:
        return true;
    case OffloadSession::Phase::ready:
        return m_offloadStarting && m_offloadStarting(*m_session);
    case OffloadSession::Phase::finished:
        return false;
    }
    return false;
}

bool CardController::holdsOutcome() const
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::finished)
        return false;
    const std::optional<OffloadSummary> summary = m_session->summary();
    return summary && OffloadOutcome::hasProblems(*summary);
}

std::optional<CardVolume> CardController::selectedCard() const
{
    if (m_selectedCardID) {
        for (const CardVolume &card : m_watcher.cards())
            if (card.url == *m_selectedCardID)
                return card;
    }
    if (m_session)
        return m_session->card();
    return std::nullopt;
}

bool CardController::isCardListed(const CardVolume &card) const
{
    return m_watcher.cards().contains(card);
}

std::optional<CardVolume> CardController::connected(const CardRef &card) const
{
    return card.in(m_watcher.cards());
}

std::optional<QString> CardController::refusal(const CardRef &card) const
{
    if (!connected(card))
        return QStringLiteral("“") + card.name + QStringLiteral("” is no longer connected, so nothing was done.");
    return std::nullopt;
}

std::optional<CardFacts> CardController::factsOf(const CardRef &card) const
{
    if (const std::optional<CardVolume> selected = selectedCard();
        selected && m_selectedCardID == selected->url && card.names(*selected))
        return CardFacts{m_session, true};
    if (std::shared_ptr<OffloadSession> kept = m_left.sessionOf(card))
        return CardFacts{std::move(kept), false};
    return std::nullopt;
}

void CardController::returnTo(const CardRef &card, const CardFacts &facts)
{
    qCInfo(Log::app, "Selecting %s again, as it was shown, to act on it",
           qUtf8Printable(Log::redacted(card.path)));
    m_left.leave(m_session, card.path);
    m_deferredSelection.reset();
    m_orvelsChoice = false;
    setUnseen(card.path, false);
    m_scanner.drop();
    setScanning(false);
    setSelectedCardID(card.path);
    setSession(facts.session);
}

// Card arrival, selection and scanning

void CardController::cardInserted(const CardVolume &card, bool isNewMount)
{
    if (m_pendingFormattedMount == card.url) {
        m_pendingFormattedMount.reset();
        select(card, true);
        return;
    }
    if (!isNewMount) {
        qCInfo(Log::importPrompt, "Card already there at launch: %s (selected, no prompt)",
               qUtf8Printable(Log::redacted(card.url)));
        if (!isBusy() && !isFormatting())
            selectArrived(card, true);
        return;
    }
    // The scan starts before anyone is asked, unless the user works with the card selected: a press aimed at that
    // card must never land on one that came meanwhile. The new card then waits beside it, marked until it is looked
    // at; after a run on screen, "Done" turns to it.
    const bool selected = !isBusy() && !isFormatting() && selectionIsFree() && selectArrived(card, true);
    if (!selected) {
        if (runOnScreen())
            m_deferredSelection = card;
        setUnseen(card.url, true);
    }
    m_arrivals.cardMounted(card, selected, isBusy(), isFormatting());
}

void CardController::select(const CardVolume &card, bool keepFormatState)
{
    choose(card, keepFormatState, Chooser::user);
}

void CardController::noteUserActed()
{
    if (m_selectedCardID)
        m_orvelsChoice = false;
}

bool CardController::runOnScreen() const
{
    return m_session && m_session->phase() != OffloadSession::Phase::ready;
}

bool CardController::selectionIsFree() const
{
    if (!m_selectedCardID)
        return true;
    // Problems are seen first, even those of a card that has left.
    if (holdsOutcome())
        return false;
    if (m_session && m_session->card().url == *m_selectedCardID) {
        if (m_session->cardRemoved() || !isCardListed(m_session->card()))
            return true;
    } else if (!selectedCard()) {
        return true;
    }
    return m_orvelsChoice;
}

void CardController::setUnseen(const QString &path, bool unseen)
{
    if (unseen == m_unseen.contains(path))
        return;
    if (unseen)
        m_unseen.insert(path);
    else
        m_unseen.remove(path);
    Q_EMIT unseenChanged();
}

void CardController::choose(CardVolume card, bool keepFormatState, Chooser chooser)
{
    if (m_work.isClosed() || isBusy() || isFormatting())
        return;
    m_deferredSelection.reset();
    m_left.leave(m_session, card.url);
    m_orvelsChoice = chooser == Chooser::orvel;
    setUnseen(card.url, false);
    setSelectedCardID(card.url);
    setSession(nullptr);
    if (!keepFormatState) {
        m_pendingFormattedMount.reset();
        Q_EMIT selectedAfresh();
    }
    setScanning(true);
    m_scanner.scan(this, card, [this, card](const CardScanner::Result &result, bool newest) {
        // Only the newest scan of the card still selected counts: an older one may predate a change of the ledger.
        const bool current = newest && m_selectedCardID == card.url;
        if (current) {
            setScanning(false);
            install(OffloadSession::create(card, result.inventory, result.durations.byPath));
        }
        Q_EMIT scanFinished(card.url, current);
    });
}

void CardController::install(const std::shared_ptr<OffloadSession> &session)
{
    m_rules->apply(*session);
    m_choices.restore(*session);
    Q_EMIT sessionCreated(session);
    setSession(session);
}

void CardController::finishSession()
{
    if (!m_session || m_session->phase() != OffloadSession::Phase::finished)
        return;
    // A card that came while the run was on screen waited for the user to be done with it; it is selected now.
    const std::optional<CardVolume> deferred = std::exchange(m_deferredSelection, std::nullopt);
    if (deferred && isCardListed(*deferred) && *deferred != m_session->card()) {
        choose(*deferred, false, Chooser::orvel);
        return;
    }
    // The user is done with the card: shown again as it is now, it gives way to the next card that comes.
    if (m_session->cardRemoved())
        clearSelection();
    else
        choose(m_session->card(), false, Chooser::orvel);
}

void CardController::clearSelection()
{
    setSession(nullptr);
    setScanning(false);
    setSelectedCardID(std::nullopt);
    m_scanner.drop();
    const QList<CardVolume> cards = m_watcher.cards();
    if (!cards.isEmpty())
        choose(cards.first(), false, Chooser::orvel);
}

bool CardController::selectArrived(const CardVolume &card, bool orvels)
{
    if (holdsOutcome()) {
        qCInfo(Log::importPrompt, "Not selected while a run's problems are on screen: %s",
               qUtf8Printable(Log::redacted(card.url)));
        m_deferredSelection = card;
        return false;
    }
    choose(card, false, orvels ? Chooser::orvel : Chooser::user);
    return m_selectedCardID == card.url;
}

void CardController::cardRemoved(const CardVolume &card)
{
    m_left.drop(card.url);
    m_choices.left(card.url);
    setUnseen(card.url, false);
    if (card.url == m_erasing || card.url == m_pendingFormattedMount)
        return;
    m_arrivals.cardRemoved(card);
    if (m_selectedCardID != card.url)
        return;
    if (!m_session || m_session->card().url != card.url) {
        clearSelection();
        return;
    }
    if (m_session->phase() != OffloadSession::Phase::ready) {
        // A running copy ends on its own (its reads fail); a finished summary stays until "Done".
        m_session->setCardRemoved(true);
        return;
    }
    clearSelection();
}

void CardController::showForImport(const CardVolume &card)
{
    // Offered when it arrived: the same volume, or nothing.
    if (const std::optional<QString> why = refusal(CardRef::of(card))) {
        m_windows.tell(*why);
        return;
    }
    if (!isBusy() && !isFormatting()) {
        // The user's own choice: the card is theirs from now on.
        const bool onScreen = m_selectedCardID == card.url && (m_session || m_isScanning);
        if (onScreen)
            noteUserActed();
        else
            (void)selectArrived(card, false);
    }
    if (AppWindows *windows = m_windows.get())
        windows->showMainWindow(true);
}

void CardController::historyForgotten(const CardRef &card)
{
    m_left.forget(card);
    if (const std::optional<CardVolume> selected = selectedCard(); selected && card.names(*selected)
        && isCardListed(*selected))
        select(*selected, false);
}

// Erasing

void CardController::eraseBegins(const QString &path)
{
    m_erasing = path;
}

void CardController::follow(const CardVolume &from, const CardVolume &to)
{
    qCInfo(Log::app, "The card held for its erase is back at %s", qUtf8Printable(Log::redacted(to.url)));
    Q_EMIT cardMoved(from, to);
    // Nothing about the card changed but its place: the selection takes it there without a word, so that nobody
    // hearing of the session moving finds it selected nowhere, and is told once the session reads it there too.
    const bool selected = m_selectedCardID == from.url;
    if (selected)
        m_selectedCardID = to.url;
    const bool unseen = m_unseen.remove(from.url);
    if (unseen)
        m_unseen.insert(to.url);
    if (m_erasing == from.url)
        m_erasing = to.url;
    if (m_deferredSelection == from)
        m_deferredSelection = to;
    if (m_session && m_session->card() == from)
        m_session->moveTo(to);
    if (selected)
        Q_EMIT selectedCardIDChanged();
    if (unseen)
        Q_EMIT unseenChanged();
}

void CardController::rescanned(const CardVolume &card, const CardScanner::Result &result, bool current)
{
    if (current)
        install(OffloadSession::create(card, result.inventory, result.durations.byPath));
    Q_EMIT scanFinished(card.url, current);
}

void CardController::eraseEnded()
{
    m_erasing.reset();
}

void CardController::selectErasedAt(const QString &path)
{
    for (const CardVolume &listed : m_watcher.cards()) {
        if (listed.url == path) {
            select(listed, true);
            return;
        }
    }
    m_pendingFormattedMount = path;
}

// Published state

void CardController::setSession(std::shared_ptr<OffloadSession> session)
{
    const bool replaced = session.get() != m_session.get();
    if (replaced && m_session)
        m_choices.keep(*m_session, m_watcher.cards());
    m_session = std::move(session);
    if (m_session)
        m_choices.shown(CardRef::of(m_session->card()));
    m_rules->follow(m_session);
    m_sessionLink = std::make_unique<QObject>();
    if (OffloadSession *s = m_session.get())
        m_sessionLink = SessionLink::follow(*s, {[this] { Q_EMIT sessionStateChanged(); },
                                                 [this, s] {
                                                     m_orvelsChoice = false;
                                                     Q_EMIT projectTyped(s->projectInput());
                                                 },
                                                 // A run is started by the user's press: its outcome is their work.
                                                 [this] { m_orvelsChoice = false; }});
    if (replaced) {
        if (AppWindows *windows = m_windows.get()) {
            windows->cancelThumbnails();
            windows->closePreview();
        }
    }
    Q_EMIT sessionChanged();
}
