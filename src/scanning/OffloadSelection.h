#pragma once

#include "scanning/CardInventory.h"
#include "scanning/Clip.h"
#include "scanning/DateFilter.h"
#include "scanning/FileRules.h"
#include "scanning/LedgerEntry.h"
#include "scanning/MediaCategory.h"
#include "scanning/ReoffloadMode.h"
#include "scanning/ShortClips.h"
#include "scanning/SidecarMatcherResult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <array>

// What one offload copies, in order, and what it leaves on the card and why. A pure function of the card's inventory
// and the user's current choices.
struct OffloadSelection
{
    QList<Clip> toCopy;          // chosen new clips, then missing clips copied again, then offloaded ones
    QSet<QString> reoffloading;  // ids of the missing and offloaded clips in toCopy
    qint64 offloadedKept = 0;    // offloaded clips of the included categories not copied again (outside dates too)
    qint64 missingKept = 0;      // missing-copy clips of the included categories not copied again, inside the dates
    // Of those, the ones whose copies the last check before an erase found wanting, by why (LedgerEntry::Wanting).
    LedgerEntry::WantingCounts missingFoundWanting{};
    ShortClipSkip skippedShort;  // what the short-clip rule leaves among the new candidates
    qint64 outsideDates = 0;     // new clips of the included categories outside the chosen dates

    // Clips outside `categories` take no part at all. A per-clip mark in `reoffloadIDs` copies a missing or
    // offloaded clip (with its companions) whatever the mode and the dates; the mode copies only clips inside the
    // dates; marks do nothing for new clips.
    static OffloadSelection make(const CardInventory &inventory, const QSet<MediaCategory> &categories,
                                 ReoffloadMode reoffload, const QSet<QString> &reoffloadIDs,
                                 const ShortClipRule &shortRule, const QHash<QString, double> &durations,
                                 const QSet<QString> &includedShortIDs, bool includeAllShort, const FileRules &rules,
                                 const DateFilter &dateFilter, const QDateTime &now, const QTimeZone &zone,
                                 const SidecarMatcher::MatchFunction &match);

    // The ids plus those of the companions matched to each of them among `files`.
    static QSet<QString> withSidecars(const QSet<QString> &ids, const QList<Clip> &files, const FileRules &rules,
                                      const SidecarMatcher::MatchFunction &match);

    friend bool operator==(const OffloadSelection &, const OffloadSelection &) = default;
};
