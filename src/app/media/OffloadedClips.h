#pragma once

#include "scanning/CardInventory.h"
#include "scanning/MediaCategory.h"

#include <QDateTime>
#include <QList>
#include <QSet>

// The files of a card that the ledger knows as copied, as the offloaded list shows them: those whose copies went
// missing first, then the others, each part in capture order, only of the categories the offload includes.
namespace OffloadedClips {

QList<Clip> shown(const CardInventory &inventory, const QSet<MediaCategory> &included, const QDateTime &now);

} // namespace OffloadedClips
