/*
 * Holds at most one set of choices per card between two of its sessions: keep() takes them from
 * the one that goes, restore() moves them into the next.
 */
#include "app/cards/KeptChoices.h"

#include "engine/OffloadSession.h"

void KeptChoices::keep(const OffloadSession &replaced, const QList<CardVolume> &connected)
{
    m_kept.removeIf([&](const Chosen &chosen) { return !chosen.card.in(connected); });
    // A run used what was chosen: the card's next session starts afresh.
    if (replaced.phase() != OffloadSession::Phase::ready || !connected.contains(replaced.card()))
        return;
    const CardRef card = CardRef::of(replaced.card());
    // The older entry goes even when the new choices are empty; otherwise choices the user had
    // undone would come back.
    shown(card);
    if (const CardChoices choices = CardChoices::of(replaced); !choices.isEmpty())
        m_kept.append(Chosen{card, choices});
}

void KeptChoices::restore(OffloadSession &fresh)
{
    const CardRef card = CardRef::of(fresh.card());
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept.at(i).card == card) {
            // Taken out as it is applied, so it can't be given twice.
            m_kept.takeAt(i).choices.applyTo(fresh);
            return;
        }
    }
}

void KeptChoices::shown(const CardRef &card)
{
    m_kept.removeIf([&](const Chosen &chosen) { return chosen.card == card; });
}

void KeptChoices::left(const QString &path)
{
    m_kept.removeIf([&](const Chosen &chosen) { return chosen.card.path == path; });
}
