#include "app/destination/PreviewPlan.h"

#include "engine/OffloadPlanner.h"

#include <utility>

QList<PlannedFile> PreviewPlanRequest::plan() const
{
    if (sessionPlan)
        return *sessionPlan;
    return OffloadPlanner::plan(clips, naming, context, rules, OffloadPlanner::diskLister(destination));
}

PreviewPlan PreviewPlan::of(QList<PlannedFile> files)
{
    PreviewPlan made;
    made.tree = FolderTree::build(QString(), files);
    made.example = FolderTree::example(files);
    made.files = std::move(files);
    return made;
}
