#include "ui/main/ReadyRow.h"

#include "app/offload/OffloadBarModel.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/main/SymbolLabel.h"
#include "ui/main/models/CardStage.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeProminentButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

#include <utility>

ReadyRow::ReadyRow(OffloadBarModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_theme(this, [this] { refresh(); }), m_settle(m_theme, [this] { refresh(); }),
      m_unpromptedSeen(model.state().unpromptedChanges)
{
    setObjectName(QStringLiteral("readyRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_status = new SymbolLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFont(TextStyles::body());
    // Why the offload can't start yet is said whole, over two lines where the window is narrow.
    m_status->setWrapping(true);
    m_stopCheck = new QPushButton(QStringLiteral("Stop"), this);
    m_stopCheck->setObjectName(QStringLiteral("stopFormatCheck"));
    m_stopCheck->setAutoDefault(false);
    m_stopCheck->setToolTip(QStringLiteral("Stop comparing and leave the card as it is"));
    m_stopCheck->hide();
    m_button = new ThemeProminentButton(QString(), this);
    m_button->setObjectName(QStringLiteral("offloadButton"));
    m_button->setControlSize(ThemeProminentButton::ControlSize::large);
    // While comparing, the line takes only its words, Stop stands right after them, and the room left goes between
    // Stop and the Offload button; otherwise the line takes the room, to wrap a long reason rather than cut it.
    row->addWidget(m_status, 1, Qt::AlignVCenter);
    row->addWidget(m_stopCheck, 0, Qt::AlignVCenter);
    row->addStretch(0);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(m_button, &QPushButton::clicked, this, &ReadyRow::press);
    connect(m_stopCheck, &QPushButton::clicked, &m_model, &OffloadBarModel::stopFormatCheck);
    // The window's default action. A disabled shortcut lets Return through to whoever else wants it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &ReadyRow::press);
        m_shortcuts.append(shortcut);
    }
    connect(&m_model, &OffloadBarModel::stateChanged, this, &ReadyRow::refresh);
    // A row that comes in showing a card (after a run, as another card takes its place) is new to the user too.
    if (m_model.state().hasSession)
        m_settle.changed();
    refresh();
}

bool ReadyRow::canStart() const
{
    const OffloadBarState &state = m_model.state();
    return !state.blocker && !state.planPending && m_settle.isSettled();
}

void ReadyRow::refresh()
{
    const OffloadBarState &state = m_model.state();
    if (state.unpromptedChanges != std::exchange(m_unpromptedSeen, state.unpromptedChanges))
        m_settle.changed();
    const bool dark = m_theme.theme().isDark;
    const QColor secondary = SystemColors::secondary(dark);
    // While comparing, and while a busy card is asked again, the user may stop the erase.
    const bool comparing = state.formatState.stoppable();
    m_stopCheck->setVisible(comparing);
    m_stopCheck->setToolTip(state.formatState.cardBusy ? QStringLiteral("Stop waiting and leave the card as it is")
                                                       : QStringLiteral("Stop comparing and leave the card as it is"));
    if (auto *row = qobject_cast<QHBoxLayout *>(layout())) {
        row->setStretch(0, comparing ? 0 : 1);
        row->setStretch(2, comparing ? 1 : 0);
    }
    // The eject of the card on screen is what the user did last: it is said before anything about formatting.
    if (state.ejectingCard) {
        m_status->set(QStringLiteral("eject.fill"), QStringLiteral("Ejecting…"), secondary);
    } else if (state.ejectError) {
        // The reason's words take the theme's readable orange, as a refusal's do.
        m_status->set(QStringLiteral("exclamationmark.triangle.fill"), *state.ejectError,
                      hexColor(m_theme.theme().warningText()));
    } else {
        showFormatState(state, comparing);
    }

    const QString title = state.readyTitle();
    // A new count rolls into the title.
    m_button->rollText(title);
    const bool enabled = canStart();
    m_button->setEnabled(enabled);
    const QString help = state.blocker.value_or(QStringLiteral("Copy and verify the new files"));
    // The button is described by its tooltip unless it has a description of its own: the fixed words are plain as they
    // stand, and a blocker (which may name a card) is escaped for the tooltip and described plain.
    m_button->setToolTip(state.blocker ? plainToolTip(help) : help);
    m_button->setAccessibleDescription(state.blocker.value_or(QString()));
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(enabled);
}

void ReadyRow::showFormatState(const OffloadBarState &state, bool comparing)
{
    const bool dark = m_theme.theme().isDark;
    const QColor secondary = SystemColors::secondary(dark);
    switch (state.formatState.kind) {
    case FormatState::formatted:
        m_status->set(QStringLiteral("checkmark.circle.fill"),
                      QStringLiteral("“") + state.formatState.text
                          + QStringLiteral("” was formatted and is ready for your camera."),
                      hexColor(m_theme.theme().successText()));
        break;
    case FormatState::failed:
        m_status->set(QStringLiteral("exclamationmark.triangle.fill"), state.formatState.text,
                      hexColor(m_theme.theme().warningText()));
        break;
    case FormatState::formatting:
        if (comparing) {
            m_status->set(QStringLiteral("magnifyingglass"),
                          CardStage::formatStatus(state.formatState, std::nullopt).text, secondary);
            break;
        }
        [[fallthrough]];
    case FormatState::idle:
        if (state.blocker)
            m_status->set(QStringLiteral("info.circle"), *state.blocker, secondary);
        else
            m_status->set(QStringLiteral("checkmark.shield"), readyText(), secondary);
        break;
    }
}

void ReadyRow::press()
{
    // Checked again here: a shortcut may fire between a change of the state and this row's refresh.
    const OffloadBarState &state = m_model.state();
    if (!canStart() || !state.hasSession || state.phase != OffloadSession::Phase::ready)
        return;
    m_model.start(state.sessionID);
}
