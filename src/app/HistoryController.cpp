#include "app/HistoryController.h"

#include "app/AppModel.h"

#include <QPointer>

HistoryController::HistoryController(AppModel &model) : QObject(&model), m_model(model) {}

void HistoryController::setShowingRecent(bool showing)
{
    if (showing == m_showingRecent)
        return;
    m_showingRecent = showing;
    Q_EMIT showingRecentChanged();
}

qsizetype HistoryController::selectedCardHistoryCount() const
{
    const std::optional<CardVolume> card = m_model.selectedCard();
    return card ? m_model.ledger().entryCount(card->volumeIdentity()) : 0;
}

void HistoryController::confirmForgetSelectedCardHistory()
{
    const std::optional<CardVolume> card = m_model.selectedCard();
    if (m_model.isBusy() || m_model.isFormatting() || !card)
        return;
    const qsizetype count = m_model.ledger().entryCount(card->volumeIdentity());
    if (count == 0)
        return;
    m_model.confirm({Confirmation::forgetHistory, card->name, count, std::nullopt},
                    [model = QPointer<AppModel>(&m_model), card = *card](bool confirmed) {
                        if (!confirmed || !model || model->isBusy() || model->isShutDown())
                            return;
                        model->ledger().forget(card.volumeIdentity());
                        if (model->selectedCardID() == card.url && model->cardController().isCardListed(card))
                            model->select(card, false);
                    });
}

void HistoryController::forgetLedgerEntry(const LedgerEntry &entry)
{
    m_model.ledger().forget(entry);
    const std::optional<CardVolume> card = m_model.selectedCard();
    const std::shared_ptr<OffloadSession> &session = m_model.session();
    // The card's files are judged again against what the ledger now holds, unless an offload is copying them.
    if (card && session && session->phase() != OffloadSession::Phase::running
        && entry.sourceKey.startsWith(card->volumeIdentity() + u'|') && m_model.cardController().isCardListed(*card))
        m_model.select(*card, false);
}

void HistoryController::countOffload(bool clean)
{
    SupportPromptStore &support = m_model.supportPrompt();
    SupportPromptState state = support.state();
    if (clean)
        ++state.successfulOffloads;
    support.setState(state);
    support.save();
}

void HistoryController::hideSupportCard()
{
    m_model.supportPrompt().setShowing(false);
}
