#pragma once

#include "scanning/Clip.h"
#include "scanning/FileRules.h"
#include "scanning/SidecarMatcherResult.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Whether new video clips shorter than a threshold (accidental taps of the record button) stay on the card.
struct ShortClipRule
{
    bool isEnabled = false;
    double threshold = 5; // seconds; a clip is short when it runs less than this

    friend bool operator==(const ShortClipRule &, const ShortClipRule &) = default;
};

// What the short-clip rule leaves on one card: the short main video clips, and everything that stays with them.
struct ShortClipSkip
{
    QList<Clip> clips;                  // the short main clips, in candidate order
    QSet<QString> ids;                  // their ids and those of their companions skipped with them
    QHash<QString, int> sidecarCounts;  // main clip id to its companions in `ids`; no entry when none

    bool isEmpty() const { return clips.isEmpty(); }

    // `candidates` are the new clips the offload would copy; `files` all clips of the card, among which companions
    // are matched; `durations` the known running times by clip id. Missing information never skips anything: a clip
    // without a known, finite, non-negative duration, or that is not a main video clip, is copied.
    static ShortClipSkip find(const QList<Clip> &candidates, const QList<Clip> &files,
                              const QHash<QString, double> &durations, const ShortClipRule &rule,
                              const QSet<QString> &included, bool includeAll, const FileRules &rules,
                              const SidecarMatcher::MatchFunction &match);

    friend bool operator==(const ShortClipSkip &, const ShortClipSkip &) = default;
};
