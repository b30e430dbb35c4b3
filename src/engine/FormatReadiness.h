#pragma once

#include "scanning/CardInventory.h"
#include "scanning/ShortClips.h"

#include <QSet>
#include <QString>

#include <optional>

// Whether a card may be erased: only when every file on it has a verified copy, or when the only files without one
// are the short clips (and their companions) the user agreed to leave. Built from the card's inventory and its
// short-clip skip; the format controls show its counts and its pending line.
struct FormatReadiness
{
    qint64 fileCount = 0;         // new, offloaded and missing files together
    qint64 totalBytes = 0;        // their sizes summed
    qint64 verifiedBytes = 0;     // the sizes of the files that have a verified copy
    qint64 notOffloaded = 0;      // new files the short-clip rule does not leave on the card
    qint64 missingCopies = 0;     // files whose recorded copy is gone from the destination
    std::optional<QString> copiesFolder;
    qint64 shortSkippedFiles = 0; // new files the short-clip rule leaves: short clips and their companions
    qint64 shortSkippedClips = 0; // of those, the short clips themselves
    qint64 ignoredItems = 0;      // set aside as junk or by the ignore list
    qint64 unreadableItems = 0;   // could not be read, so may hold footage nobody has seen

    FormatReadiness() = default;
    FormatReadiness(const CardInventory &inventory, const ShortClipSkip &skipped);

    // The first reason the card is not ready, as one line; none when nothing stands in the way or the card is empty.
    std::optional<QString> pendingText() const;

    // The last re-check before an erase, on a fresh classification of the card: why `cardName` may not be erased
    // after all, in one sentence, or none while it is as ready as when the user confirmed. In this order: a recorded
    // copy gone from the destination, an item that could not be read, a file added or changed that is not among
    // `discarding` (the ledger keys of the files the user agreed to lose), no file at all.
    static std::optional<QString> notReadyReason(const CardInventory &inventory, const QString &volumeIdentity,
                                                 const QSet<QString> &discarding, const QString &cardName);
    // The same first reason, for a card that was ready a moment ago and is still there: what changed, in one sentence
    // that says the card is no longer ready to format.
    static std::optional<QString> noLongerReadyReason(const CardInventory &inventory, const QString &volumeIdentity,
                                                      const QSet<QString> &discarding, const QString &cardName);

    // Why `cardName`, mounted at `mountPoint`, is not to be erased while Orvel's copies of its files (the folder
    // holding every present copy) lie on the card itself: one sentence naming that folder, or none. Told in place of
    // the format question, which would otherwise call the files verified and count that folder among the ignored
    // items erased with the card. Judged on paths alone; copies reached on the card by other paths are found by the
    // last look before an erase. (A card holding the destination is never listed as a card at all.)
    std::optional<QString> copiesOnCardReason(const QString &mountPoint, const QString &cardName) const;

    friend bool operator==(const FormatReadiness &, const FormatReadiness &) = default;
};
