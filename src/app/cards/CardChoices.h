#pragma once

#include "scanning/ReoffloadMode.h"

#include <QSet>
#include <QString>

class OffloadSession;

// What the user chose for one card's offload beyond the settings: to copy again its missing copies or everything on
// it, the files marked one by one to copy again, and the short clips taken in after all. A new scan of the card makes a
// new session, which starts without them: they are carried over from the session the card had.
struct CardChoices
{
    ReoffloadMode reoffload = ReoffloadMode::off;
    QSet<QString> reoffloadIDs;
    QSet<QString> includedShortIDs;
    bool includeAllShort = false;

    static CardChoices of(const OffloadSession &session);
    // Gives a new session of the same card what was chosen for it.
    void applyTo(OffloadSession &session) const;
    bool isEmpty() const { return *this == CardChoices{}; }

    friend bool operator==(const CardChoices &, const CardChoices &) = default;
};
