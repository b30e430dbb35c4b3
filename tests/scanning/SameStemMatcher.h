#pragma once

#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"
#include "scanning/SidecarMatcherResult.h"
#include "platform/Text.h"

#include <algorithm>

// A stand-in for the engine's companion matcher, for scanning tests: a companion belongs to the main file (a video
// or photo that is neither proxy nor sidecar) with the same folder and stem, compared case-blind; the first main file
// of a stem wins.
inline SidecarMatcher::Result matchSameStem(const QList<Clip> &clips, const FileRules &rules)
{
    const auto key = [](const Clip &clip) {
        const qsizetype slash = clip.relativePath.lastIndexOf(u'/');
        return Text::lowercased(clip.relativePath.left(std::max<qsizetype>(slash, 0)) + u'|'
                                + FileName::stem(clip.relativePath).toString());
    };
    const auto isMain = [&rules](const Clip &clip) {
        const MediaCategory category = MediaCategory::ofName(clip.relativePath);
        return (category == MediaCategory::video || category == MediaCategory::photo)
               && rules.role(clip.relativePath) == FileRole::main;
    };
    QHash<QString, QString> mainByKey;
    QList<Clip> companions;
    for (const Clip &clip : clips) {
        if (isMain(clip)) {
            if (!mainByKey.contains(key(clip)))
                mainByKey.insert(key(clip), clip.relativePath);
        } else {
            companions.append(clip);
        }
    }
    std::stable_sort(companions.begin(), companions.end(),
                     [](const Clip &a, const Clip &b) { return Text::lessByCodePoint(a.relativePath, b.relativePath); });
    SidecarMatcher::Result result;
    for (const Clip &clip : companions) {
        const auto main = mainByKey.constFind(key(clip));
        if (main == mainByKey.constEnd())
            continue;
        result.sidecars[main.value()].append({clip, QString(), rules.role(clip.relativePath)});
        result.primaryOf.insert(clip.relativePath, main.value());
    }
    return result;
}
