#pragma once

#include "engine/PlannedFile.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

// Everything one offload needs to copy a card's planned files; fixed when the offload starts.
struct OffloadJob
{
    CardVolume card;          // its name and volume identity go into every ledger entry
    QList<PlannedFile> plan;  // copied in this order
    QString destination;      // the destination root folder
    qint64 alreadyOffloaded = 0; // files left out because the ledger records a copy; reported as skipped
};
