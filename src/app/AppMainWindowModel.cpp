#include "app/AppMainWindowModel.h"

#include "app/AppModel.h"

AppMainWindowModel::AppMainWindowModel(AppModel &model, QObject *parent) : MainWindowModel(parent), m_model(model)
{
    const CardController &cards = m_model.cardController();
    for (auto signal : {&CardController::selectedCardIDChanged, &CardController::sessionChanged,
                        &CardController::sessionStateChanged, &CardController::isScanningChanged,
                        &CardController::isEjectingChanged, &CardController::cardInventoryChanged,
                        &CardController::formatStateChanged})
        connect(&cards, signal, this, &MainWindowModel::changed);
    connect(&m_model.historyController(), &HistoryController::showingRecentChanged, this, &MainWindowModel::changed);
    // Whether the card can be erased waits for a start's plan; its history grows with each run.
    for (auto signal : {&OffloadController::startingChanged, &OffloadController::offloadEnded})
        connect(&m_model.offloadController(), signal, this, &MainWindowModel::changed);
    connect(&m_model.watcher(), &VolumeWatcher::cardsChanged, this, [this] {
        m_capacities.retain(m_model.watcher().cards());
        Q_EMIT cardsChanged();
        Q_EMIT changed();
    });
    connect(&m_model.settings(), &AppSettings::destinationPathChanged, this, &MainWindowModel::changed);
    connect(&m_capacities, &CardCapacities::changed, this, &MainWindowModel::changed);
}

QList<CardVolume> AppMainWindowModel::cards() const
{
    return m_model.watcher().cards();
}

std::optional<CardVolume> AppMainWindowModel::selectedCard() const
{
    return m_model.selectedCard();
}

std::optional<QString> AppMainWindowModel::selectedCardID() const
{
    return m_model.selectedCardID();
}

bool AppMainWindowModel::isConnected(const CardRef &card) const
{
    return !m_model.cardController().refusal(card);
}

std::optional<CardVolume> AppMainWindowModel::sessionCard() const
{
    if (const std::shared_ptr<OffloadSession> &session = m_model.session())
        return session->card();
    return std::nullopt;
}

bool AppMainWindowModel::isScanning() const
{
    return m_model.isScanning();
}

std::optional<MainWindowModel::SessionFacts> AppMainWindowModel::session() const
{
    const std::shared_ptr<OffloadSession> &session = m_model.session();
    if (!session)
        return std::nullopt;
    SessionFacts facts;
    facts.newFiles = session->newClips().size();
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
    return m_model.showingRecent();
}

FormatState AppMainWindowModel::formatState() const
{
    return m_model.formatState();
}

std::optional<FormatReadiness> AppMainWindowModel::formatReadiness() const
{
    return m_model.formatReadiness();
}

bool AppMainWindowModel::canFormatSelectedCard() const
{
    return m_model.canFormatSelectedCard();
}

qsizetype AppMainWindowModel::selectedCardHistoryCount() const
{
    return m_model.selectedCardHistoryCount();
}

bool AppMainWindowModel::isEjecting() const
{
    return m_model.isEjecting();
}

std::optional<qint64> AppMainWindowModel::capacity(const CardVolume &card) const
{
    return m_capacities.capacity(card);
}

void AppMainWindowModel::select(const CardVolume &card)
{
    m_model.select(card, false);
}

void AppMainWindowModel::confirmFormat(const CardRef &card)
{
    m_model.cardController().confirmFormat(card);
}

void AppMainWindowModel::confirmForgetHistory(const CardRef &card)
{
    m_model.confirmForgetHistory(card);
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
    m_model.setShowingRecent(showing);
}
