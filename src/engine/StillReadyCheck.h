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
// copy gone from the destination, makes it answer why the card is not erased. Then every offloaded file is compared
// with its copy at blocks drawn afresh for this check (see BlockSample): size and kept time say only that a file like
// the copy is there, and a file changed in place with its time kept back, another file put at the copy's path, or the
// card's file replaced after the offload all keep both. Blocks on the card and the destination: call it off the main
// thread (the formatter does).
struct StillReadyCheck
{
    // An offloaded card file and where its recorded copy is now.
    struct CopyPair
    {
        QString relativePath;
        QString ledgerKey; // of the card file, and so of its recorded copy
        QString cardPath;
        QString copyPath;
        qint64 size = 0;

        friend bool operator==(const CopyPair &, const CopyPair &) = default;
    };

    // What the check found: why the card is not erased (none while it may be), and which card files' copies it found
    // holding other bytes or could not compare, in the card's order. Stopped, it names what it compared until then.
    struct [[nodiscard]] Result
    {
        std::optional<QString> refusal;
        QList<CopyPair> mismatched;
        QList<CopyPair> unreadable;
        // Compared and found the same, among them entries that knew no place: the bytes vouch for the copy there.
        QList<CopyPair> confirmed;
        // The entries of `confirmed` that knew no place, given the place of the copy compared, as one reading of the
        // mounts found it with the comparison: for the ledger to keep (Ledger::notePlaces), so that the copy is
        // looked for on its drive from now on, wherever that is mounted.
        QList<LedgerEntry> placed;
    };

    QString volumePath;
    QString volumeIdentity;
    QString cardName;
    FileRules rules;
    QHash<QString, LedgerEntry> entries;
    QSet<QString> discarding; // ledger keys of the new files the short-clip rule leaves on the card
    CopyLook::Reader look = CopyLook::at;
    BlockSample::Reader sample = BlockSample::read;
    BlockSample::Draw draw = BlockSample::systemDraw;
    // Files compared at once.
    static constexpr int comparingThreads = 4;

    // Told after each file compared, from one comparing thread at a time: how many of how many.
    std::function<void(qint64 compared, qint64 total)> progress;
    // Asked between files; once true the check ends, refusing.
    std::function<bool()> stopped;
    // Told, on the calling thread before the check answers, of each recorded copy (its entry of `entries`) that was
    // compared with its card file and found to hold other bytes, or that could not be read while the card file could;
    // its wantingBecause says which.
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

    // The offloaded files of `inventory` with their copies found through `places`, in the inventory's order.
    static QList<CopyPair> copyPairs(const CardInventory &inventory, const QString &volumeIdentity,
                                     const QHash<QString, LedgerEntry> &entries,
                                     const CopyPlaces &places = CopyPlaces());

    // The check, with what it compared.
    Result run() const;
    // Why the card is no longer ready to be erased, or none while it is.
    std::optional<QString> operator()() const { return run().refusal; }
};
