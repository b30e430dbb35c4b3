#pragma once

#include "app/media/ListScope.h"
#include "app/media/RunOutcomes.h"
#include "engine/PlannedFile.h"
#include "scanning/Clip.h"
#include "scanning/LedgerEntry.h"
#include "scanning/MediaCategory.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

struct Camera;

// The words and small derivations of the media stage's lists, rows, tiles and menus: plain functions over values, so
// that the views only draw what these give.
namespace MediaStageTexts {

// "Name Preview", "Already Offloaded (12)", "Short Clips Skipped (3)".
QString title(ListScope scope, qint64 offloadedInView, qint64 skippedClips);
// "Destination folder", "2024-05-01/Coastline/", "3 folders".
QString folderSummary(const QList<PlannedFile> &plan);
// "Video", "Photo", "Audio", "Other".
QString categoryTitle(MediaCategory category);
QString categorySymbol(MediaCategory category);
// The categories of the plan's files in the fixed category order.
QList<MediaCategory> presentCategories(const QList<PlannedFile> &plan);
// The plan's files of `filter` when that category is present, else the whole plan.
QList<PlannedFile> filtered(const QList<PlannedFile> &plan, const std::optional<MediaCategory> &filter);

// One row of the to-copy list, as the session and the plan describe it.
struct PlannedRow
{
    PlannedFile item;
    bool isPlaceholder = false;
    bool isActive = false;
    bool isVerified = false;
    bool isReoffload = false;
    std::optional<double> duration;
    bool isIncludedShort = false;
    // The run has ended without a copy of this file.
    std::optional<RunOutcomes::NotCopied> notCopied;

    friend bool operator==(const PlannedRow &, const PlannedRow &) = default;
};
// "Video, A001C003.MOV will be saved as Wedding/MOV/Wedding_0003.mov, 1:05 long, copying now".
QString plannedRowAccessibility(const PlannedRow &row);
// The caption under a planned name: source name, size, duration ("A001.MOV · 12 MB · 0:07").
QString plannedRowCaption(const PlannedRow &row);

// The copy state of a grid tile's group (its main file, then the files folded into it).
struct GroupProgress
{
    enum class Kind { pending, copying, verified };
    Kind kind = Kind::pending;
    double fraction = 0; // copying: the bytes done of the whole group, at most 1

    friend bool operator==(const GroupProgress &, const GroupProgress &) = default;
};
GroupProgress groupProgress(const QList<Clip> &group, const QSet<QString> &verified, bool running,
                            const QString &currentID, qint64 currentFileBytes);

// The offloaded list's header text: "All copies present" or "2 missing".
QString offloadedTrailing(qint64 missingInView);
// "Copy: ~/Footage/A001.MOV" with the home folder shortened, or nothing without a record.
QString offloadedDetail(const std::optional<LedgerEntry> &entry, const QString &home);
// "A001.MOV, copy missing at the destination, will be re-offloaded".
QString offloadedAccessibility(const QString &fileName, bool isMissing, bool isReoffload);

// "0:03 · 12 MB · 2 sidecars" (or "Short" without a duration).
QString skippedDetail(const std::optional<double> &duration, qint64 size, int sidecars);
// "A001.MOV, short clip, 0:03 long, skipped".
QString skippedAccessibility(const QString &fileName, const std::optional<double> &duration);

// The re-offload menu.
QString reoffloadLabel(qint64 reoffloading);
QString reoffloadAccessibility(qint64 reoffloading);
QString reoffloadMissingTitle(qint64 missingInView);

// The camera field: the button's title and its accessible name.
QString cameraDisplayName(const Camera &camera);
QString cameraLabel(const QList<Camera> &cameras, const std::optional<QUuid> &selection, bool isUsed);
QString cameraAccessibility(const QList<Camera> &cameras, const std::optional<QUuid> &selection);

} // namespace MediaStageTexts
