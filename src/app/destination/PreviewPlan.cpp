/*
 * Makes the files of a preview and bundles them for display: a session's own plan is passed
 * through, otherwise the planner combines the clips, the destination's listing and the recorded
 * names.
 */
#include "app/destination/PreviewPlan.h"

#include "engine/OffloadPlanner.h"
#include "engine/RecordedNames.h"
#include "scanning/Ledger.h"

#include <utility>

QList<PlannedFile> PreviewPlanRequest::plan() const
{
    if (sessionPlan)
        return *sessionPlan;
    // Planned off the main thread: the destination and the drives may be looked at.
    const RecordedNames recorded =
        destination && ledger
            ? RecordedNames::below(*destination, ledger->entries(), volumeIdentity, CopyPlaces::current())
            : RecordedNames();
    return OffloadPlanner::plan(clips, naming, context, rules, OffloadPlanner::diskLister(destination), recorded);
}

PreviewPlan PreviewPlan::of(QList<PlannedFile> files)
{
    PreviewPlan made;
    made.tree = FolderTree::build(QString(), files);
    made.example = FolderTree::example(files);
    // Moved last, because the tree and the example are both made from the files first.
    made.files = std::move(files);
    return made;
}
