#pragma once

#include "engine/CopyDrive.h"
#include "engine/CopyPair.h"
#include "engine/FileStamp.h"

#include <QString>

#include <optional>

// An offloaded card file and its copy as the check before an erase found them the same: each as its open descriptor
// showed it when it was read. The copy is looked at again right before the erase, so that a card file whose copy was
// written to after it was compared, its time kept or not, is not erased on the strength of the comparison. The card
// file needs no second look: the card is held still (read-only) from before the check to the erase.
struct ComparedFile
{
    CopyPair pair;
    FileStamp card;
    FileStamp copy;
    // The copy's drive as the check found it when it began; none when it knew none.
    std::optional<CopyDrive> drive;

    // What changed since the comparison, as the sentence why the card at `cardName` is not erased; none while the copy
    // is the file compared, untouched. A copy not found as it was on a drive that no longer answers (unmounted, another
    // drive at its mount point) is said to have gone with its drive, not to have changed.
    std::optional<QString> changeSince(const QString &cardName) const;
};
