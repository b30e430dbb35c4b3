#pragma once

#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

#include <optional>

// The card an action was offered for: the volume that was at its mount point when the menu, question or prompt was
// made. An action bound to it acts on that volume only. A card that has left since is not it, and neither is another
// card mounted at the same path meanwhile (another label or UUID): the path alone never decides.
struct CardRef
{
    QString path;                // the mount point
    QString name;                // the label the user read
    std::optional<QString> uuid; // the file system's UUID text

    static CardRef of(const CardVolume &card);

    // The same card, as the card itself defines it.
    bool names(const CardVolume &card) const;
    // The card among `cards` that is this volume, if any.
    std::optional<CardVolume> in(const QList<CardVolume> &cards) const;
    CardVolume volume() const;

    friend bool operator==(const CardRef &, const CardRef &) = default;
};
