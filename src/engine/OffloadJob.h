#pragma once

#include "engine/PlannedFile.h"
#include "engine/RecordedNames.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

// Everything one offload needs to copy a card's planned files; fixed when the offload starts.
struct OffloadJob
{
    CardVolume card;          // its name and volume identity go into every ledger entry
    QList<PlannedFile> plan;  // copied in this order
    QString destination;      // the destination root folder
    // Files of the card the offload leaves out, reported as skipped: those the ledger records a copy of, and the short
    // clips (with their companions) the short-clip rule leaves on the card.
    qint64 skipped = 0;
    // The names the ledger gives to copies below the destination: a planned name found taken when its copy starts
    // falls back to a name that is neither on disk nor given to another file's copy.
    RecordedNames recorded;
};
