/*
 * Ties one format button to one card, whichever card is selected later. The constructor fixes that
 * card, clicks pass it to the model, and the model signals connected here run refresh(), which
 * derives visibility, enabling and tooltips from the model's current state. The button, the status
 * line and Stop share one row and are shown or hidden as that state changes.
 */
#include "ui/main/FormatCardButton.h"

#include "app/MainWindowModel.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/main/models/CardStage.h"

#include <QHBoxLayout>
#include <QPushButton>

FormatCardButton::FormatCardButton(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_card([&model]() -> std::optional<CardRef> {
          // With neither a session card nor a selection, the button has no card for its whole
          // life: it stays disabled and clicks do nothing.
          const std::optional<CardVolume> card = model.sessionCard() ? model.sessionCard() : model.selectedCard();
          return card ? std::optional(CardRef::of(*card)) : std::nullopt;
      }()),
      m_button(new QPushButton(QStringLiteral("Format Card…"), this)),
      m_progress(new FormatStatusLine(model, this)),
      m_stop(new QPushButton(QStringLiteral("Stop"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_progress);
    layout->addWidget(m_stop);
    m_stop->setAutoDefault(false);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_card)
            m_model.stopFormatCheck(*m_card);
    });
    // Enter in the window never starts an erase: the confirmation is one click away at most.
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_card)
            m_model.confirmFormat(*m_card);
    });
    // The status line is built, and so connected, before this widget connects: its own refresh
    // runs first, and the hide() in refresh() has the last word.
    for (auto signal : {&MainWindowModel::cardsChanged, &MainWindowModel::selectionChanged,
                        &MainWindowModel::formatChanged, &MainWindowModel::canFormatChanged})
        connect(&m_model, signal, this, &FormatCardButton::refresh);
    refresh();
}

void FormatCardButton::refresh()
{
    const FormatState state = m_model.formatState();
    const bool formatting = state.kind == FormatState::formatting;
    const std::optional<CardVolume> selected = m_model.selectedCard();
    // canFormatSelectedCard() speaks of the selected card, so its answer counts only when that is
    // this button's card.
    const bool canFormat = m_card && selected && m_card->names(*selected) && m_model.isConnected(*m_card)
                           && m_model.canFormatSelectedCard();
    m_button->setVisible(!formatting);
    m_stop->setVisible(state.stoppable());
    m_stop->setToolTip(state.cardBusy ? QStringLiteral("Stop waiting and leave the card as it is")
                                      : QStringLiteral("Stop comparing and leave the card as it is"));
    m_button->setEnabled(canFormat);
    m_button->setToolTip(CardStage::formatHelp(canFormat, m_model.formatReadiness()));
    // The status line shows itself exactly while there is something to say; here only the spinner is wanted.
    if (!formatting)
        m_progress->hide();
}

QWidget *FormatCardButton::progress() const
{
    return m_progress;
}
