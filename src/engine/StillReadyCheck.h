#pragma once

#include "engine/BlockSample.h"
#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/FileRules.h"
#include "scanning/LedgerEntry.h"
#include "scanning/ShortClips.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The last look at a card before it is erased. Everything it compares with is taken when the user confirms (the
// file rules, the ledger's entries, the short files the user agreed to lose); calling it scans the card afresh,
// classifies it and asks FormatReadiness::notReadyReason. A file added, changed or gone since the confirmation, or a
// copy gone from the destination, makes it answer why the card is not erased. Size and kept time say a copy is there
// as long as nothing else has them: wherever another file of the card, or another recorded copy, shares a file's size
// and a time within the slack (a burst of one second, clips of one bitrate), the file is compared with its copy at a
// few blocks, since a sibling's copy put at its path with its time kept would pass for it. A card whose files all
// differ in size or time reads no bytes. Blocks on the card and the destination: call it off the main thread (the
// formatter does).
struct StillReadyCheck
{
    // A card file that size and time cannot tell from another file, and the path of its recorded copy.
    struct LookAlike
    {
        QString relativePath;
        QString cardPath;
        QString copyPath;
        qint64 size = 0;
        QString ledgerKey; // of the card file, and so of its recorded copy

        friend bool operator==(const LookAlike &, const LookAlike &) = default;
    };

    QString volumePath;
    QString volumeIdentity;
    QString cardName;
    FileRules rules;
    QHash<QString, LedgerEntry> entries;
    QSet<QString> discarding; // ledger keys of the new files the short-clip rule leaves on the card
    CopyLook::Reader look = CopyLook::at;
    BlockSample::Reader sample = BlockSample::read;
    // Look-alikes compared at once.
    static constexpr int comparingThreads = 4;

    // Told after each look-alike compared, from one comparing thread at a time: how many of how many.
    std::function<void(qint64 compared, qint64 total)> progress;
    // Asked between look-alikes; once true the check ends, refusing.
    std::function<bool()> stopped;
    // Told, on the calling thread before the check answers, of each recorded copy (its entry of `entries`) that was
    // compared with its card file and found to hold other bytes, or that could not be read while the card file could.
    std::function<void(const LedgerEntry &copy)> foundWanting;

    // `inventory` is the card's inventory the user saw; `skip` its offload session's short-clip skip (empty when
    // there is no session).
    static StillReadyCheck atConfirmation(const CardVolume &card, const FileRules &rules,
                                          const QHash<QString, LedgerEntry> &entries, const CardInventory &inventory,
                                          const ShortClipSkip &skip);

    // The ledger keys of the new files of `inventory` that `skip` names.
    static QSet<QString> discardedKeys(const CardInventory &inventory, const ShortClipSkip &skip,
                                       const QString &volumeIdentity);

    // The card at `volumePath` as it is now: every file of every category, classified against `entries`, with what
    // the scan set aside or could not read.
    static CardInventory freshInventory(const QString &volumePath, const QString &volumeIdentity,
                                        const FileRules &rules, const QHash<QString, LedgerEntry> &entries,
                                        const CopyLook::Reader &look = CopyLook::at,
                                        const CopyPlaces *places = nullptr);

    // The offloaded files of `inventory` whose size and time another file of the card (any of its lists), or another
    // entry of `entries`, shares within the slack, in the inventory's order. A time that is not known shares every
    // time.
    static QList<LookAlike> lookAlikes(const CardInventory &inventory, const QString &volumeIdentity,
                                       const QHash<QString, LedgerEntry> &entries,
                                       const CopyPlaces &places = CopyPlaces());

    // Why the card is no longer ready to be erased, or none while it is.
    std::optional<QString> operator()() const;
};
