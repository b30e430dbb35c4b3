/*
 * Keeps the choice to show recent offloads and carries out what the user asks of the offload
 * history. Forgetting a whole card goes through a question first, while a single entry is
 * forgotten at once. After either, the card may be selected again so that its files are judged
 * against the changed ledger. It also counts clean offloads for the support prompt.
 */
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

void HistoryController::confirmForgetHistory(const CardRef &card)
{
    CardController &cards = m_model.cardController();
    if (const std::optional<QString> why = cards.refusal(card, CardController::Binding::selected)) {
        m_model.tell(*why);
        return;
    }
    if (m_model.isBusy() || m_model.isFormatting())
        return;
    // Taken before the question is asked, so the answer acts on the volume the question was about,
    // whatever is selected by then.
    const QString identity = card.volume().volumeIdentity();
    const qsizetype count = m_model.ledger().entryCount(identity);
    if (count == 0)
        return;
    cards.askAbout(card, {Confirmation::forgetHistory, card.name, count, std::nullopt},
                   [model = QPointer<AppModel>(&m_model), card, identity] {
                       // Time passes before the answer: the model may be gone, shutting down or
                       // busy with an offload, and then nothing is forgotten.
                       if (!model || model->isBusy() || model->isShutDown())
                           return;
                       model->ledger().forget(identity);
                       model->select(card.volume(), false);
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
    // Only a clean offload raises the count, but the state is written back and saved either way.
    if (clean)
        ++state.successfulOffloads;
    support.setState(state);
    support.save();
}

void HistoryController::hideSupportCard()
{
    m_model.supportPrompt().setShowing(false);
}
