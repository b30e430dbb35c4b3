#pragma once

#include "engine/BlockSample.h"
#include "engine/ComparedFile.h"
#include "engine/CopyPair.h"
#include "engine/SampleRead.h"
#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/CopyPlaces.h"
#include "scanning/FileRules.h"
#include "scanning/LedgerEntry.h"
#include "scanning/ShortClips.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// The last look at a card before it is erased. Everything it compares with is taken when the user confirms (the
// file rules, the ledger's entries, the short files the user agreed to lose); calling it scans the card afresh,
// classifies it and asks FormatReadiness::notReadyReason. A file added, changed or gone since the confirmation, or a
// copy gone from the destination, makes it answer why the card is not erased. Then every offloaded file is compared
// with its copy at blocks drawn afresh for this check (see BlockSample): size and kept time say only that a file like
// the copy is there, and a file changed in place with its time kept back, another file put at the copy's path, or the
// card's file replaced after the offload all keep both. A copy counts only where it is another file on its own drive
// (see CopyVerdict). The card is held still (read-only) while it runs, up to the erase; the copies it compared are not,
// and are looked at again right before the erase (lookAgain), since the comparing takes a while and a copy may be
// written to meanwhile. A copy is told as found wanting only on evidence about that copy: it read other bytes, it is
// no copy where it was reached, or it could not be read while other copies on its drive read in the same check. A
// drive gone or failing as a whole, or one that answers nothing for `quietLimit`, ends the check with the drive's
// sentence and tells nothing; so does a stop. The card and the destination are read on threads of their own that a
// hung device can hold for ever: the caller waits only as long as they answer. Call it off the main thread (the
// formatter does).
struct StillReadyCheck
{
    using CopyPair = ::CopyPair;

    // What the check found: why the card is not erased (none while it may be), and which card files' copies it found
    // holding other bytes, found to be no copy where they were reached, or could not compare, in the card's order.
    // Stopped, it names what it compared until then.
    struct [[nodiscard]] Result
    {
        std::optional<QString> refusal;
        QList<CopyPair> mismatched;
        // On the card itself, the card file itself, or on another drive than the one recorded for them.
        QList<CopyPair> misplaced;
        // Not compared: a file or its copy could not be read, changed while read, or its drive stopped answering.
        QList<CopyPair> unreadable;
        // Compared and found the same, among them entries that knew no place: the bytes vouch for the copy there.
        QList<CopyPair> confirmed;
        // The entries of `confirmed` that knew no place, given the place of the copy compared, as one reading of the
        // mounts found it with the comparison: for the ledger to keep (Ledger::notePlaces), so that the copy is
        // looked for on its drive from now on, wherever that is mounted.
        QList<LedgerEntry> placed;
        // The files of `confirmed` with their copies, as they were read: lookAgain looks at the copies.
        QList<ComparedFile> compared;
        // The recorded copies found wanting, each saying why: what foundWanting is told.
        QList<LedgerEntry> wanting;
        // The stop came before the check answered: it found nothing, and says so.
        bool stopped = false;
    };

    QString volumePath;
    QString volumeIdentity;
    QString cardName;
    FileRules rules;
    QHash<QString, LedgerEntry> entries;
    QSet<QString> discarding; // ledger keys of the new files the short-clip rule leaves on the card
    CopyLook::Reader look = CopyLook::at;
    SampleRead::Reader sample = SampleRead::of;
    BlockSample::Draw draw = BlockSample::systemDraw;
    // How the look again reads one compared copy: why the card may not be erased, or none while the copy is as it was
    // compared (a test gives a drive of its own, one that never answers).
    std::function<std::optional<QString>(const ComparedFile &file, const QString &cardName)> lookAgainAt =
        [](const ComparedFile &file, const QString &cardName) { return file.changeSince(cardName); };
    // The mounted file systems as places for copies, read afresh at each look (a test gives mounts of its own).
    std::function<CopyPlaces()> readPlaces = CopyPlaces::current;
    // Files compared at once.
    static constexpr int comparingThreads = 4;

    // Told after each file compared, from one comparing thread at a time and only until the check answers: how many
    // of how many.
    std::function<void(qint64 compared, qint64 total)> progress;
    // Once requested, the check answers at once, refusing, whatever read is still under way.
    std::stop_token stop;
    // How long the card and the destination may answer nothing (no file compared, the scan not done, no copy looked at
    // again) before the check, or the look again, ends refusing: a device that hangs never holds the erase.
    std::chrono::milliseconds quietLimit{30000};
    // Told, on the calling thread before the check answers, of each recorded copy (its entry of `entries`) that was
    // compared with its card file and found to hold other bytes, that could not be read while the card file could and
    // its drive answered, or that is no copy where it was found (see CopyVerdict::marksWanting); its wantingBecause
    // says which. A drive that went away or stopped answering during the check refuses the erase and has nothing told
    // of the copies it held.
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

    // The copies `checked` compared, looked at again, each as it was when read: why the card may not be erased, or
    // none while none changed. Asked right before the erase. It ends like the check: a destination that answers
    // nothing for `quietLimit` ends it with the drive's sentence, and a stop at once, a look still hanging either way;
    // it marks nothing. A copy whose drive went away since it was compared is said to be gone with its drive. The card side needs no second look: the card was held
    // still from before the check, and nothing written to it could be seen afresh anyway (a time set back hides a
    // write, and a FUSE or FAT file system numbers its files anew once the kernel forgets them).
    std::optional<QString> lookAgain(const Result &checked) const;
    // Why the card is no longer ready to be erased, or none while it is.
    std::optional<QString> operator()() const { return run().refusal; }

private:
    // The check itself, on the threads that read, which run() waits for as long as they answer.
    Result compare() const;
};
