/*
 * Sorts the clips of a card into those to copy and those to leave, counting the latter by reason.
 * Date exclusions and per-clip marks are worked out first over the whole card; new clips then pass
 * the category, date and short-clip tests in that order. Missing and offloaded clips follow, each
 * weighed by category, mode, dates and marks.
 */
#include "scanning/OffloadSelection.h"

#include "scanning/ClipOrder.h"

OffloadSelection OffloadSelection::make(const CardInventory &inventory, const QSet<MediaCategory> &categories,
                                        ReoffloadMode reoffload, const QSet<QString> &reoffloadIDs,
                                        const ShortClipRule &shortRule, const QHash<QString, double> &durations,
                                        const QSet<QString> &includedShortIDs, bool includeAllShort,
                                        const FileRules &rules, const DateFilter &dateFilter, const QDateTime &now,
                                        const QTimeZone &zone, const SidecarMatcher::MatchFunction &match)
{
    const QList<Clip> &newClips = inventory.newClips;
    QList<Clip> all;
    all.reserve(newClips.size() + inventory.offloaded.size() + inventory.missing.size());
    // Companions are matched across the whole card, since a main clip and its companion can sit in
    // different lists, for example one new and the other already offloaded.
    all << newClips << inventory.offloaded << inventory.missing;
    const auto inCategory = [&categories](const Clip &clip) { return categories.contains(MediaCategory::ofName(clip.url)); };

    const QSet<QString> excluded = dateFilter.excludedIDs(all, rules, match, now, zone);
    // Marks spread to companions before categories are tested, yet the loops below test the
    // category first, so a marked clip's companion in a category left out is still not copied.
    const QSet<QString> marked = withSidecars(reoffloadIDs, all, rules, match);

    OffloadSelection selection;
    QList<Clip> candidates;
    candidates.reserve(newClips.size());
    selection.toCopy.reserve(all.size());
    qint64 newInCategory = 0;
    for (const Clip &clip : newClips) {
        if (!inCategory(clip))
            continue;
        ++newInCategory;
        if (!excluded.contains(clip.id()))
            candidates.append(clip);
    }
    // Taken before the short-clip rule, so a clip is not counted under both reasons: 10 new clips
    // in the categories with 7 candidates gives 3 outside the dates.
    selection.outsideDates = newInCategory - candidates.size();
    selection.skippedShort = ShortClipSkip::find(candidates, all, durations, shortRule, includedShortIDs,
                                                 includeAllShort, rules, match);
    // Needs its own pass: a companion can come before its main clip among the candidates, so the
    // skipped ids are known only once find has finished.
    for (const Clip &clip : candidates) {
        if (!selection.skippedShort.ids.contains(clip.id()))
            selection.toCopy.append(clip);
    }

    // Keeps toCopy and reoffloading in step; a clip copied again must enter both.
    const auto copyAgain = [&selection](const Clip &clip) {
        selection.toCopy.append(clip);
        selection.reoffloading.insert(clip.id());
    };
    for (const Clip &clip : inventory.missing) {
        if (!inCategory(clip))
            continue;
        const bool outside = excluded.contains(clip.id());
        // A mark wins over both mode and dates. An unmarked clip outside the dates enters neither
        // toCopy nor missingKept.
        if ((reoffload != ReoffloadMode::off && !outside) || marked.contains(clip.id()))
            copyAgain(clip);
        else if (!outside) {
            ++selection.missingKept;
            // The reason itself is the index into the counts, so WantingCounts needs a slot for
            // each Wanting value.
            if (const auto wanting = inventory.wanting.constFind(clip.id()); wanting != inventory.wanting.constEnd())
                ++selection.missingFoundWanting[size_t(*wanting)];
        }
    }
    for (const Clip &clip : inventory.offloaded) {
        if (!inCategory(clip))
            continue;
        if ((reoffload == ReoffloadMode::everything && !excluded.contains(clip.id())) || marked.contains(clip.id()))
            copyAgain(clip);
        else
            ++selection.offloadedKept;
    }
    return selection;
}

QSet<QString> OffloadSelection::withSidecars(const QSet<QString> &ids, const QList<Clip> &files,
                                             const FileRules &rules, const SidecarMatcher::MatchFunction &match)
{
    if (ids.isEmpty())
        return ids;
    // Ordered first because the clip order decides ties between main files.
    const SidecarMatcher::Result matched = match(Offloader::order(files), rules);
    QSet<QString> result = ids;
    // Walks the given ids, not the growing result, so expansion is one level deep and a marked
    // companion does not bring in its main clip.
    for (const QString &id : ids) {
        for (const SidecarMatcher::Sidecar &sidecar : matched.sidecars.value(id))
            result.insert(sidecar.file.id());
    }
    return result;
}
