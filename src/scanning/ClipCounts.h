#pragma once

#include "scanning/CardInventory.h"
#include "scanning/Clip.h"
#include "scanning/MediaCategory.h"

#include <QHash>
#include <QList>
#include <QSet>

// Figures of a card's clips as the choices about the card show them, derived afresh from the clips at every read.
namespace ClipCounts {

// The bytes of the clips together.
qint64 bytes(const QList<Clip> &clips);
// The clips of each category; a category without clips has no key.
QHash<MediaCategory, qint64> byCategory(const QList<Clip> &clips);
// The clips of `categories`.
qint64 inCategories(const QList<Clip> &clips, const QSet<MediaCategory> &categories);
// The clips of `categories` that the ledger knows as copied: the offloaded ones and those whose copy is missing.
qint64 copiedInCategories(const CardInventory &inventory, const QSet<MediaCategory> &categories);

} // namespace ClipCounts
