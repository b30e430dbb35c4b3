/*
 * Answers the main window's questions from the application's controllers and turns their change
 * signals into the window's own. Most state is gathered into a snapshot, which reconsider()
 * compares with the one told last, so a signal goes out only when its facts differ. Changes
 * outside the snapshot, such as refusals, ejects and capacities, are passed on directly. Actions
 * go to the controllers and return nothing; what they change comes back through those same
 * signals.
 */
#include "app/AppMainWindowModel.h"

#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/cards/CardQuestions.h"
#include "app/StatusLine.h"
#include "app/cards/HeldCards.h"
#include "app/history/HistoryController.h"
#include "app/offload/OffloadController.h"
#include "stores/AppSettings.h"
#include "volumes/VolumeWatcher.h"

#include <algorithm>
#include <utility>

// m_told starts with the facts of this moment, so the first reconsider() reports only what changed
// since. facts() reads through m_app, which must therefore be declared before m_told.
AppMainWindowModel::AppMainWindowModel(Sources sources, QObject *parent)
    : MainWindowModel(parent), m_app(sources), m_told(facts())
{
    // One change of card can set off several of these. The comparison in reconsider() keeps the
    // later calls silent when they bring nothing new.
    for (auto signal : {&CardController::selectedCardIDChanged, &CardController::sessionChanged,
                        &CardController::sessionStateChanged, &CardController::isScanningChanged})
        connect(&m_app.cards, signal, this, &AppMainWindowModel::reconsider);
    for (auto signal : {&CardActions::isEjectingChanged, &CardActions::formatStateChanged})
        connect(&m_app.actions, signal, this, &AppMainWindowModel::reconsider);
    connect(&m_app.history, &HistoryController::showingRecentChanged, this, &AppMainWindowModel::reconsider);
    // Whether the card can be erased waits for a start's plan.
    for (auto signal : {&OffloadController::startingChanged, &OffloadController::offloadEnded})
        connect(&m_app.offload, signal, this, &AppMainWindowModel::reconsider);
    // The order matters: capacities are brought in line with the cards before anyone is told, and
    // listeners hear of the new list before any selection signal that this reconsider() sends.
    connect(&m_app.watcher, &VolumeWatcher::cardsChanged, this, [this] {
        m_capacities.retain(m_app.watcher.cards());
        Q_EMIT cardsChanged();
        reconsider();
    });
    connect(&m_app.settings, &AppSettings::destinationPathChanged, this, &AppMainWindowModel::reconsider);
    connect(&m_app.cards, &CardController::cardMoved, this, &MainWindowModel::cardMoved);
    connect(&m_app.cards, &CardController::unseenChanged, this, &MainWindowModel::unseenChanged);
    connect(&m_app.actions, &CardActions::refusalsChanged, this, &MainWindowModel::refusalsChanged);
    // refusal() reads both HeldCards and CardActions, so a change in either has to reach the same
    // signal.
    connect(&m_app.held, &HeldCards::sentencesChanged, this, &MainWindowModel::refusalsChanged);
    connect(&m_app.status, &StatusLine::textChanged, this, &MainWindowModel::statusLineChanged);
    // isEjectingChanged also leads to reconsider(), connected earlier. Directly connected slots
    // run in that order, so changed facts are told before ejectChanged.
    for (auto signal : {&CardActions::isEjectingChanged, &CardActions::ejectFailuresChanged})
        connect(&m_app.actions, signal, this, &MainWindowModel::ejectChanged);
    connect(&m_capacities, &CardCapacities::changed, this, &MainWindowModel::capacitiesChanged);
}

// The values are passed by position and must keep the order Facts expects: swapping neighbours
// such as isBusy() and hasDestination(), both bool, would still compile. A new fact also needs its
// comparison in reconsider(), or its changes go untold.
AppMainWindowModel::Facts AppMainWindowModel::facts() const
{
    return {selectedCard(), selectedCardID(), sessionCard(),    isScanning(),   session(),
            isBusy(),       hasDestination(), showingRecent(),  formatState(), formatReadiness(),
            canFormatSelectedCard()};
}

void AppMainWindowModel::reconsider()
{
    const Facts now = facts();
    // The snapshot is replaced before the first signal. A slot that leads back here then compares
    // with the newest facts and doesn't send the same signals again, while this call goes on with
    // its own two copies.
    const Facts told = std::exchange(m_told, now);
    // The session's card is compared too, since it can lag behind the selection until the old
    // session ends.
    if (now.selected != told.selected || now.selectedID != told.selectedID || now.sessionCard != told.sessionCard)
        Q_EMIT selectionChanged();
    if (now.scanning != told.scanning)
        Q_EMIT scanningChanged();
    // Compared by content: a new session with the same facts as the last one sends nothing here.
    if (now.session != told.session)
        Q_EMIT sessionChanged();
    if (now.busy != told.busy)
        Q_EMIT busyChanged();
    // Only whether there is a destination counts: changing from one folder to another leaves this
    // true and sends nothing.
    if (now.destination != told.destination)
        Q_EMIT hasDestinationChanged();
    if (now.recent != told.recent)
        Q_EMIT showingRecentChanged();
    if (now.format != told.format || now.readiness != told.readiness)
        Q_EMIT formatChanged();
    if (now.canFormat != told.canFormat)
        Q_EMIT canFormatChanged();
}

QList<CardVolume> AppMainWindowModel::cards() const
{
    return m_app.watcher.cards();
}

std::optional<CardVolume> AppMainWindowModel::selectedCard() const
{
    return m_app.cards.selectedCard();
}

std::optional<QString> AppMainWindowModel::selectedCardID() const
{
    return m_app.cards.selectedCardID();
}

bool AppMainWindowModel::isUnseen(const CardVolume &card) const
{
    return m_app.cards.isUnseen(card.url);
}

// Connected means that CardController gives no reason to refuse the card, so a refusal of any kind
// answers false.
bool AppMainWindowModel::isConnected(const CardRef &card) const
{
    return !m_app.cards.refusal(card);
}

std::optional<CardVolume> AppMainWindowModel::sessionCard() const
{
    if (const std::shared_ptr<OffloadSession> &session = m_app.cards.session())
        return session->card();
    return std::nullopt;
}

bool AppMainWindowModel::isScanning() const
{
    return m_app.cards.isScanning();
}

// Has no value without a session, or when the session's card isn't the selected one. With nothing
// selected the ID has no value and equals no url, so that case ends the same way.
std::optional<MainWindowModel::SessionFacts> AppMainWindowModel::session() const
{
    const std::shared_ptr<OffloadSession> &session = m_app.cards.session();
    // The facts are the selected card's: for the moment between another card's selection and the end of the old
    // session, the old card's counts would be told on the new card's row.
    if (!session || session->card().url != m_app.cards.selectedCardID())
        return std::nullopt;
    SessionFacts facts;
    const QList<Clip> clips = session->newClips();
    facts.newFiles = clips.size();
    // Only IDs among the new clips are counted, and those clips stay in newFiles as well: clips a,
    // b, c with IDs b, c, d give 3 new files, 2 of them reoffloading.
    const QSet<QString> again = session->reoffloadingIDs();
    facts.reoffloading =
        std::count_if(clips.cbegin(), clips.cend(), [&](const Clip &clip) { return again.contains(clip.id()); });
    // Set only once the session has finished and has a summary; until then `copied` keeps its
    // initial value.
    if (session->phase() == OffloadSession::Phase::finished && session->summary())
        facts.copied = session->summary()->copied;
    facts.ignoredItems = session->inventory().ignored.size();
    return facts;
}

bool AppMainWindowModel::isBusy() const
{
    return m_app.cards.isBusy();
}

bool AppMainWindowModel::hasDestination() const
{
    return m_app.settings.destinationPath().has_value();
}

bool AppMainWindowModel::showingRecent() const
{
    return m_app.history.showingRecent();
}

FormatState AppMainWindowModel::formatState() const
{
    return m_app.actions.formatState();
}

std::optional<QString> AppMainWindowModel::refusal(const CardVolume &card) const
{
    // A card left read-only says so first: nothing else can be done with it until it is writable again.
    if (std::optional<QString> held = m_app.held.sentence(card))
        return held;
    return m_app.actions.refusal(card);
}

bool AppMainWindowModel::isLeftReadOnly(const CardVolume &card) const
{
    return m_app.held.isLeftReadOnly(card);
}

// Returns no outcome: when the held cards' sentences change, refusalsChanged tells the window to
// ask refusal() again.
void AppMainWindowModel::makeWritable(const CardRef &card)
{
    m_app.held.makeWritable(card);
}

std::optional<FormatReadiness> AppMainWindowModel::formatReadiness() const
{
    return m_app.actions.formatReadiness();
}

bool AppMainWindowModel::canFormatSelectedCard() const
{
    return m_app.actions.canFormatSelectedCard();
}

// Not part of the snapshot, so a change in this count alone makes reconsider() send nothing.
qsizetype AppMainWindowModel::selectedCardHistoryCount() const
{
    return m_app.history.selectedCardHistoryCount();
}

QString AppMainWindowModel::statusLine() const
{
    return m_app.status.text();
}

std::optional<QString> AppMainWindowModel::ledgerDamage() const
{
    return m_app.history.damageNotice();
}

// Left out of the snapshot as well: ejectChanged is the signal to ask again, for this, the answer
// per card and ejectFailure().
bool AppMainWindowModel::isEjecting() const
{
    return m_app.actions.isEjecting();
}

bool AppMainWindowModel::isEjecting(const CardVolume &card) const
{
    return m_app.actions.isEjecting(card);
}

std::optional<QString> AppMainWindowModel::ejectFailure(const CardVolume &card) const
{
    return m_app.actions.ejectFailure(card);
}

// Answered from this object's own m_capacities rather than a controller; capacitiesChanged tells
// when to ask again.
std::optional<qint64> AppMainWindowModel::capacity(const CardVolume &card) const
{
    return m_capacities.capacity(card);
}

// Sends no signal itself. selectionChanged follows from reconsider() when CardController reports
// the change, and stays out if the facts are as before.
void AppMainWindowModel::select(const CardVolume &card)
{
    m_app.cards.select(card, false);
}

void AppMainWindowModel::confirmFormat(const CardRef &card)
{
    m_app.actions.confirmFormat(card);
}

void AppMainWindowModel::confirmForgetHistory(const CardRef &card)
{
    m_app.history.confirmForgetHistory(card);
}

// How it went is read afterwards from isEjecting() and ejectFailure(), after ejectChanged.
void AppMainWindowModel::eject(const CardRef &card)
{
    m_app.actions.eject(card);
}

void AppMainWindowModel::stopFormatCheck(const CardRef &card)
{
    m_app.actions.stopFormatCheck(card);
}

void AppMainWindowModel::menuWithdrawn(const CardRef &card)
{
    m_app.questions.menuWithdrawn(card);
}

// The window hears of it through showingRecentChanged, which reconsider() sends only if the value
// really changed.
void AppMainWindowModel::setShowingRecent(bool showing)
{
    m_app.history.setShowingRecent(showing);
}
