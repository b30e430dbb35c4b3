/*
 * Stores the bar's state and figures, signalling only real changes, so repeated equal values cause
 * no redraw.
 */
#include "app/offload/OffloadBarModel.h"

OffloadBarModel::OffloadBarModel(QObject *parent) : QObject(parent)
{
    // A bar not yet fed already has a reason not to start.
    m_state.blocker = QStringLiteral("Insert a card to begin");
}

void OffloadBarModel::setState(const OffloadBarState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void OffloadBarModel::setProgress(const OffloadProgress &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}
