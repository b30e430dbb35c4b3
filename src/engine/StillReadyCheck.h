#pragma once

#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/FileRules.h"
#include "scanning/LedgerEntry.h"
#include "scanning/ShortClips.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// The last look at a card before it is erased. Everything it compares with is taken when the user confirms (the
// file rules, the ledger's entries, the short files the user agreed to lose); calling it scans the card afresh,
// classifies it and asks FormatReadiness::notReadyReason. A file added, changed or gone since the confirmation, or a
// copy gone from the destination, makes it answer why the card is not erased. Blocks on the card and the destination:
// call it off the main thread (the formatter does).
struct StillReadyCheck
{
    QString volumePath;
    QString volumeIdentity;
    QString cardName;
    FileRules rules;
    QHash<QString, LedgerEntry> entries;
    QSet<QString> discarding; // ledger keys of the new files the short-clip rule leaves on the card
    CopyLook::Reader look = CopyLook::at;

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
                                        const CopyLook::Reader &look = CopyLook::at);

    // Why the card is no longer ready to be erased, or none while it is.
    std::optional<QString> operator()() const;
};
