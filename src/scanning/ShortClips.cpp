/*
 * Finds the new video clips too short to copy, then the companions that stay behind with them.
 * isShort judges one candidate at a time; find collects the hits and matches companions over all
 * files of the card, keeping only those that are candidates themselves.
 */
#include "scanning/ShortClips.h"

#include "scanning/ClipOrder.h"
#include "scanning/MediaCategory.h"

#include <cmath>

namespace {

bool isShort(const Clip &clip, const QHash<QString, double> &durations, const ShortClipRule &rule,
             const QSet<QString> &included, const FileRules &rules)
{
    if (MediaCategory::ofName(clip.url) != MediaCategory::video || rules.role(clip.url) != FileRole::main
        || included.contains(clip.id()))
        return false;
    const auto known = durations.constFind(clip.id());
    if (known == durations.constEnd())
        return false;
    const double seconds = known.value();
    // The limit is exclusive: with a threshold of 5, 4.9 seconds is short and 5.0 is not. The
    // lower bound matters because -1 would otherwise count as short.
    return std::isfinite(seconds) && seconds >= 0 && seconds < rule.threshold;
}

} // namespace

ShortClipSkip ShortClipSkip::find(const QList<Clip> &candidates, const QList<Clip> &files,
                                  const QHash<QString, double> &durations, const ShortClipRule &rule,
                                  const QSet<QString> &included, bool includeAll, const FileRules &rules,
                                  const SidecarMatcher::MatchFunction &match)
{
    ShortClipSkip skip;
    if (!rule.isEnabled || includeAll)
        return skip;
    for (const Clip &clip : candidates) {
        if (isShort(clip, durations, rule, included, rules)) {
            skip.clips.append(clip);
            skip.ids.insert(clip.id());
        }
    }
    // Without a short clip there is nothing for companions to follow, so the matching is spared.
    if (skip.clips.isEmpty())
        return skip;

    // Companions stay with their short clip only when they would have been copied now; a companion offloaded
    // before, missing, or of a category left out is neither skipped nor counted.
    QSet<QString> candidateIDs;
    for (const Clip &clip : candidates)
        candidateIDs.insert(clip.id());
    const SidecarMatcher::Result matched = match(Offloader::order(files), rules);
    // A separate copy to iterate over, because the loop inserts companion ids into skip.ids, which
    // could invalidate iterators into that set.
    const QSet<QString> shortIDs = skip.ids;
    for (const QString &mainID : shortIDs) {
        for (const SidecarMatcher::Sidecar &sidecar : matched.sidecars.value(mainID)) {
            if (!candidateIDs.contains(sidecar.file.id()))
                continue;
            skip.ids.insert(sidecar.file.id());
            // The entry appears with the first increment. A short clip with two companions, one of
            // them already offloaded, gets a count of 1.
            ++skip.sidecarCounts[mainID];
        }
    }
    return skip;
}
