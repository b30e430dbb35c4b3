#pragma once

#include "platform/MountTable.h"

#include <QList>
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
    bool byAnother = false; // readOnly: mounted read-only by another program, not where Orvel held it

    // How the card named `cardName` was left, for the user; empty when as they had it.
    QString sentence(const QString &cardName) const;

    // Where the card on `device` is now, as `table` shows it, after Orvel tried to leave it as `tried` says: what Orvel
    // tried is not what the user is told when another program (an automounter) mounted it since, or unmounted it. A
    // card mounted writable anywhere is as the user had it; one mounted read-only is read-only there, with `tried`'s
    // reasons while that is where Orvel held it; one mounted nowhere is unmounted.
    static CardLeft now(const CardLeft &tried, const QString &device, const QList<MountEntry> &table);

    friend bool operator==(const CardLeft &, const CardLeft &) = default;
};
