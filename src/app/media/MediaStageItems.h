#pragma once

#include "app/media/ListScope.h"
#include "app/media/RunOutcomes.h"
#include "engine/OffloadProgress.h"
#include "engine/PlannedFile.h"
#include "scanning/Clip.h"
#include "scanning/FileRules.h"
#include "scanning/LedgerEntry.h"
#include "scanning/MediaCategory.h"
#include "scanning/ShortClips.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class OffloadSession;

// The entries of the media stage's three lists and what a tile shows of one: made from values (the plan, the clips
// shown, the session's marks taken once), so that a list of thousands of files can be made off the main thread.
namespace MediaStageItems {

// One entry of a shown list: a row, or in the grid a tile with the companions folded into it.
struct Item
{
    QString id;
    Clip clip;
    std::optional<PlannedFile> planned; // the to-copy list
    QList<Clip> sidecars;               // grid: the files folded into the tile
    QList<PlannedFile> plannedSidecars; // to-copy grid: the same as planned files
    int skippedSidecars = 0;            // the skipped list: companions left on the card with the clip
};

// What a tile shows.
struct Cell
{
    enum class Status { copying, pending, verified, offloaded, missing, skipped, failed, notCopied };
    QString name;
    QString detail;
    std::optional<double> duration;
    int sidecars = 0;
    Status status = Status::pending;
    double fraction = 0; // copying
    QString outcome;     // failed or not copied: why
    bool isReoffload = false;
    bool isIncludedShort = false;
    bool isPlaceholderName = false;
};

// The plan's files of the filter (all of them when its kind left the plan), in the grid folded into tiles.
QList<Item> toCopy(const QList<PlannedFile> &plan, const std::optional<MediaCategory> &filter, bool grid,
                   const FileRules &rules);
// The offloaded files shown, in the grid folded into tiles.
QList<Item> offloaded(const QList<Clip> &shown, bool grid, const FileRules &rules);
// The short clips left on the card, each with the count of its companions left with it.
QList<Item> skipped(const ShortClipSkip &skip);

// What every cell of a list reads from the session and the stage, taken once for the whole list.
struct CellContext
{
    const OffloadSession *session = nullptr;
    ListScope scope = ListScope::toCopy;
    QSet<QString> verifiedIDs;
    bool running = false;
    OffloadProgress progress;
    QSet<QString> reoffloadingIDs;
    QSet<QString> skippedShortIDs;
    QSet<QString> missingIDs;
    bool placeholderNames = false;
    std::function<std::optional<LedgerEntry>(const Clip &)> ledgerEntry;
    const RunOutcomes *outcomes = nullptr; // of the run that ended, if one did
};
Cell cell(const Item &item, const CellContext &context);

} // namespace MediaStageItems
