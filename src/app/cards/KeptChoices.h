#pragma once

#include "app/cards/CardChoices.h"
#include "scanning/CardRef.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

class OffloadSession;

// What the user chose for each card still connected whose session is not on screen: kept when its session gives way
// (to another card's, or to a new scan of it) and given to its next session, so that a choice stays with its card
// while it is in the reader. Main thread only.
class KeptChoices
{
public:
    // Keeps what was chosen in `replaced`, unless a run used it or its card is no longer among `connected`.
    void keep(const OffloadSession &replaced, const QList<CardVolume> &connected);
    // Gives `fresh` what was kept for its card; from then on the session keeps it.
    void restore(OffloadSession &fresh);
    // The card's session is on screen and keeps its choices itself.
    void shown(const CardRef &card);
    // The card at `path` left: what was chosen for it goes with it.
    void left(const QString &path);

private:
    struct Chosen
    {
        CardRef card;
        CardChoices choices;
    };
    QList<Chosen> m_kept;
};
