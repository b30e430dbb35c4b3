#include "engine/StillReadyCheck.h"

#include "engine/FormatReadiness.h"
#include "scanning/ClipScanner.h"
#include "scanning/MediaCategory.h"

#include "platform/DeviceWork.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

StillReadyCheck StillReadyCheck::atConfirmation(const CardVolume &card, const FileRules &rules,
                                                const QHash<QString, LedgerEntry> &entries,
                                                const CardInventory &inventory, const ShortClipSkip &skip)
{
    StillReadyCheck check;
    check.volumePath = card.url;
    check.volumeIdentity = card.volumeIdentity();
    check.cardName = card.name;
    check.rules = rules;
    check.entries = entries;
    check.discarding = discardedKeys(inventory, skip, check.volumeIdentity);
    return check;
}

QSet<QString> StillReadyCheck::discardedKeys(const CardInventory &inventory, const ShortClipSkip &skip,
                                             const QString &volumeIdentity)
{
    QSet<QString> keys;
    for (const Clip &clip : inventory.newClips)
        if (skip.ids.contains(clip.id()))
            keys.insert(clip.ledgerKey(volumeIdentity));
    return keys;
}

CardInventory StillReadyCheck::freshInventory(const QString &volumePath, const QString &volumeIdentity,
                                              const FileRules &rules, const QHash<QString, LedgerEntry> &entries,
                                              const CopyLook::Reader &look, const CopyPlaces *places)
{
    const QList<MediaCategory> &all = MediaCategory::allCases();
    const ClipScanner::Result scan =
        ClipScanner::scanReport(volumePath, QSet<MediaCategory>(all.begin(), all.end()), rules);
    CardInventory inventory = CardInventory::classify(scan.clips, volumeIdentity, entries, look, places);
    inventory.ignored = scan.ignored;
    inventory.unreadable = scan.unreadable;
    return inventory;
}

QList<StillReadyCheck::CopyPair> StillReadyCheck::copyPairs(const CardInventory &inventory,
                                                             const QString &volumeIdentity,
                                                             const QHash<QString, LedgerEntry> &entries,
                                                             const CopyPlaces &places)
{
    QList<CopyPair> found;
    found.reserve(inventory.offloaded.size());
    for (const Clip &clip : inventory.offloaded) {
        const QString key = clip.ledgerKey(volumeIdentity);
        const auto entry = entries.constFind(key);
        if (entry != entries.constEnd())
            found.append({clip.relativePath, key, clip.url, places.whereNow(*entry), clip.size});
    }
    return found;
}

StillReadyCheck::Result StillReadyCheck::run() const
{
    // One reading of the mounts serves both looks, so a file's copy is compared where its presence was judged: on its
    // drive wherever that is mounted now.
    const CopyPlaces places = CopyPlaces::current();
    const CardInventory inventory = freshInventory(volumePath, volumeIdentity, rules, entries, look, &places);
    Result result;
    result.refusal = FormatReadiness::notReadyReason(inventory, volumeIdentity, discarding, cardName);
    if (result.refusal)
        return result;
    const QList<CopyPair> pairs = copyPairs(inventory, volumeIdentity, entries, places);

    // A few files at a time, so that a drive or card that answers several reads at once is kept busy; each thread
    // draws a file's blocks, reads them from the file and then from its copy. A file found wanting does not end the
    // comparing: every copy found wrong is told, so none of them passes for a copy afterwards.
    enum Verdict : char { unread, same, different, unreadable, copyUnreadable };
    std::vector<Verdict> verdicts(size_t(pairs.size()), unread);
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> ended = false;
    std::mutex told;
    qint64 compared = 0;
    const auto compare = [&] {
        for (qsizetype i = next++; i < pairs.size() && !ended; i = next++) {
            if (stopped && stopped()) {
                ended = true;
                return;
            }
            const CopyPair &file = pairs.at(i);
            const BlockSample::Spans spans = BlockSample::spans(file.size, draw);
            const std::optional<QByteArray> original = sample(file.cardPath, spans);
            const std::optional<QByteArray> copy = original ? sample(file.copyPath, spans) : std::nullopt;
            verdicts[size_t(i)] = !original ? unreadable
                                : !copy   ? copyUnreadable
                                : *original == *copy ? same
                                                     : different;
            const std::lock_guard lock(told);
            ++compared;
            if (progress)
                progress(compared, pairs.size());
        }
    };
    {
        // The comparing threads use this call's locals: the pool waits for them however long a device takes, as
        // this thread itself would.
        const int threads = int(std::min<qsizetype>(pairs.size(), comparingThreads)) - 1;
        DeviceWork pool({QStringLiteral("format check"), std::max(threads, 1), DeviceWork::untilEnded});
        for (int i = 0; i < threads; ++i)
            pool.start(compare);
        compare();
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        switch (verdicts[size_t(i)]) {
        case different: result.mismatched.append(pairs.at(i)); break;
        case unreadable:
        case copyUnreadable: result.unreadable.append(pairs.at(i)); break;
        case same: {
            result.confirmed.append(pairs.at(i));
            // An entry without a time is never placed by size alone (see notePlace); its bytes compared are more.
            const LedgerEntry entry = entries.value(pairs.at(i).ledgerKey);
            if (!entry.hasPlace())
                if (const LedgerEntry placed = withPlace(entry, places); placed.hasPlace())
                    result.placed.append(placed);
            break;
        }
        case unread: break;
        }
    }
    // A copy found wanting is no copy of its file from now on, whatever stopped the erase. A card file that could
    // not be read says nothing against its copy.
    if (foundWanting) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (verdicts[size_t(i)] == different || verdicts[size_t(i)] == copyUnreadable) {
                LedgerEntry wanting = entries.value(pairs.at(i).ledgerKey);
                wanting.wantingBecause = verdicts[size_t(i)] == different ? LedgerEntry::Wanting::different
                                                                          : LedgerEntry::Wanting::unreadable;
                foundWanting(wanting);
            }
        }
    }
    // The first file of the card found wanting names the refusal.
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const QString &name = pairs.at(i).relativePath;
        if (verdicts[size_t(i)] == different)
            result.refusal = QStringLiteral("The copy of “%1” at the destination doesn’t match the file on %2, so it "
                                            "wasn’t formatted.")
                                 .arg(name, cardName);
        else if (verdicts[size_t(i)] == unreadable || verdicts[size_t(i)] == copyUnreadable)
            result.refusal = QStringLiteral("Orvel couldn’t compare “%1” with its copy, so %2 wasn’t formatted.")
                                 .arg(name, cardName);
        if (result.refusal)
            return result;
    }
    if (compared < pairs.size())
        result.refusal = QStringLiteral("Orvel stopped comparing, so %1 wasn’t formatted.").arg(cardName);
    return result;
}
