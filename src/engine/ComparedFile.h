#pragma once

#include "engine/CopyPair.h"
#include "engine/FileStamp.h"

#include <QString>

#include <optional>

// An offloaded card file and its copy as the check before an erase found them the same: each as its open descriptor
// showed it when it was read. Looked at again right before the erase, so that a file written to after it was
// compared, its time kept or not, is not erased on the strength of the comparison.
struct ComparedFile
{
    CopyPair pair;
    FileStamp card;
    FileStamp copy;

    // What changed since the comparison, as the sentence why the card at `cardName` is not erased; none while both
    // are the files compared, untouched.
    std::optional<QString> changeSince(const QString &cardName) const;
};
