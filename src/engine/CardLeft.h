#pragma once

#include <QString>

// How an erase, or the giving back of a card it held, left the card: what the user must know when it is not as they
// had it. A card held still for its check is mounted read-only by Orvel; a program that keeps a file open on it, or a
// disk service that says no, can keep it from being unmounted from there or mounted again writable.
struct CardLeft
{
    enum Kind {
        asTheUserHadIt, // mounted writable (again), or never taken from the user
        readOnly,       // still mounted read-only where it was held, at `mountPoint`
        unmounted,      // unmounted, and not mounted again
    };
    Kind kind = asTheUserHadIt;
    QString mountPoint; // readOnly: where it is mounted read-only; asTheUserHadIt after it was given back: where it
                        // is mounted now (empty when not known)
    bool busy = false;  // readOnly: a program still used it when the asking to unmount it ended
    QString why;        // readOnly, unmounted: the disk service's own words (possibly empty)

    // How the card named `cardName` was left, for the user; empty when as they had it.
    QString sentence(const QString &cardName) const;

    friend bool operator==(const CardLeft &, const CardLeft &) = default;
};
