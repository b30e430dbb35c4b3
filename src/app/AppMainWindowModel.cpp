#include "app/AppMainWindowModel.h"

#include "app/AppModel.h"

#include <algorithm>
#include <utility>

AppMainWindowModel::AppMainWindowModel(AppModel &model, QObject *parent)
    : MainWindowModel(parent), m_model(model), m_told(facts())
{
    const CardController &cards = m_model.cardController();
    for (auto signal : {&CardController::selectedCardIDChanged, &CardController::sessionChanged,
                        &CardController::sessionStateChanged, &CardController::isScanningChanged,
                        &CardController::isEjectingChanged, &CardController::cardInventoryChanged,
                        &CardController::formatStateChanged})
        connect(&cards, signal, this, &AppMainWindowModel::reconsider);
    connect(&m_model.historyController(), &HistoryController::showingRecentChanged, this,
            &AppMainWindowModel::reconsider);
    // Whether the card can be erased waits for a start's plan.
    for (auto signal : {&OffloadController::startingChanged, &OffloadController::offloadEnded})
        connect(&m_model.offloadController(), signal, this, &AppMainWindowModel::reconsider);
    connect(&m_model.watcher(), &VolumeWatcher::cardsChanged, this, [this] {
        m_capacities.retain(m_model.watcher().cards());
        Q_EMIT cardsChanged();
        reconsider();
    });
    connect(&m_model.settings(), &AppSettings::destinationPathChanged, this, &AppMainWindowModel::reconsider);
    connect(&m_capacities, &CardCapacities::changed, this, &MainWindowModel::capacitiesChanged);
}

AppMainWindowModel::Facts AppMainWindowModel::facts() const
{
    return {selectedCard(), selectedCardID(), sessionCard(),    isScanning(),   session(),
            isBusy(),       hasDestination(), showingRecent(),  formatState(), formatReadiness(),
            canFormatSelectedCard()};
}

void AppMainWindowModel::reconsider()
{
    const Facts now = facts();
    const Facts told = std::exchange(m_told, now);
    if (now.selected != told.selected || now.selectedID != told.selectedID || now.sessionCard != told.sessionCard)
        Q_EMIT selectionChanged();
    if (now.scanning != told.scanning)
        Q_EMIT scanningChanged();
    if (now.session != told.session)
        Q_EMIT sessionChanged();
    if (now.busy != told.busy)
        Q_EMIT busyChanged();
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
    return m_model.watcher().cards();
}

std::optional<CardVolume> AppMainWindowModel::selectedCard() const
{
    return m_model.cardController().selectedCard();
}

std::optional<QString> AppMainWindowModel::selectedCardID() const
{
    return m_model.cardController().selectedCardID();
}

bool AppMainWindowModel::isConnected(const CardRef &card) const
{
    return !m_model.cardController().refusal(card);
}

std::optional<CardVolume> AppMainWindowModel::sessionCard() const
{
    if (const std::shared_ptr<OffloadSession> &session = m_model.cardController().session())
        return session->card();
    return std::nullopt;
}

bool AppMainWindowModel::isScanning() const
{
    return m_model.cardController().isScanning();
}

std::optional<MainWindowModel::SessionFacts> AppMainWindowModel::session() const
{
    const std::shared_ptr<OffloadSession> &session = m_model.cardController().session();
    if (!session)
        return std::nullopt;
    SessionFacts facts;
    const QList<Clip> clips = session->newClips();
    facts.newFiles = clips.size();
    const QSet<QString> again = session->reoffloadingIDs();
    facts.reoffloading =
        std::count_if(clips.cbegin(), clips.cend(), [&](const Clip &clip) { return again.contains(clip.id()); });
    if (session->phase() == OffloadSession::Phase::finished && session->summary())
        facts.copied = session->summary()->copied;
    facts.ignoredItems = session->inventory().ignored.size();
    return facts;
}

bool AppMainWindowModel::isBusy() const
{
    return m_model.isBusy();
}

bool AppMainWindowModel::hasDestination() const
{
    return m_model.settings().destinationPath().has_value();
}

bool AppMainWindowModel::showingRecent() const
{
    return m_model.historyController().showingRecent();
}

FormatState AppMainWindowModel::formatState() const
{
    return m_model.cardController().formatState();
}

std::optional<FormatReadiness> AppMainWindowModel::formatReadiness() const
{
    return m_model.cardController().formatReadiness();
}

bool AppMainWindowModel::canFormatSelectedCard() const
{
    return m_model.cardController().canFormatSelectedCard();
}

qsizetype AppMainWindowModel::selectedCardHistoryCount() const
{
    return m_model.historyController().selectedCardHistoryCount();
}

bool AppMainWindowModel::isEjecting() const
{
    return m_model.cardController().isEjecting();
}

std::optional<qint64> AppMainWindowModel::capacity(const CardVolume &card) const
{
    return m_capacities.capacity(card);
}

void AppMainWindowModel::select(const CardVolume &card)
{
    m_model.cardController().select(card, false);
}

void AppMainWindowModel::confirmFormat(const CardRef &card)
{
    m_model.cardController().confirmFormat(card);
}

void AppMainWindowModel::confirmForgetHistory(const CardRef &card)
{
    m_model.historyController().confirmForgetHistory(card);
}

void AppMainWindowModel::eject(const CardRef &card)
{
    m_model.cardController().eject(card);
}

void AppMainWindowModel::menuWithdrawn(const CardRef &card)
{
    m_model.cardController().menuWithdrawn(card);
}

void AppMainWindowModel::setShowingRecent(bool showing)
{
    m_model.historyController().setShowingRecent(showing);
}
