#include "engine/StillReadyCheck.h"

#include "engine/CopyDrive.h"
#include "engine/CopyVerdict.h"
#include "engine/FormatReadiness.h"
#include "scanning/ClipScanner.h"
#include "scanning/MediaCategory.h"

#include "platform/DeviceWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <sys/stat.h>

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

namespace {

// The card where the check found it: its folder with links resolved and, when a file system is mounted right there
// (a card, not a folder standing for one), that file system's device, which no copy may be on.
CopyVerdict::Card cardAt(const QString &volumePath, const CopyPlaces &places)
{
    CopyVerdict::Card card{QFileInfo(volumePath).canonicalFilePath(), std::nullopt};
    if (card.root.isEmpty())
        card.root = QDir::cleanPath(volumePath);
    const std::optional<CopyPlaces::Holder> holder = places.holderOf(card.root);
    struct stat status;
    if (holder && holder->mountPoint == card.root && ::stat(QFile::encodeName(card.root).constData(), &status) == 0)
        card.device = quint64(status.st_dev);
    return card;
}

} // namespace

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
    const CopyVerdict::Card card = cardAt(volumePath, places);
    // The drive of each copy's folder as the check begins, to tell a copy that cannot be read from a drive that went
    // away; a folder that does not resolve has no drive known to answer.
    QHash<QString, std::optional<CopyDrive>> drives;
    for (const CopyPair &pair : pairs) {
        const QString folder = QFileInfo(pair.copyPath).path();
        if (!drives.contains(folder))
            drives.insert(folder, CopyDrive::of(pair.copyPath, places));
    }

    // A few files at a time, so that a drive or card that answers several reads at once is kept busy; each thread
    // draws a file's blocks, reads them from the file and then from its copy. A file found wanting does not end the
    // comparing: every copy found wrong is told, so none of them passes for a copy afterwards. A drive that stopped
    // answering ends it: every copy on it would fail to read, and none of them says anything.
    std::vector<CopyVerdict::Kind> verdicts(size_t(pairs.size()), CopyVerdict::unread);
    std::vector<std::optional<ComparedFile>> stamps(size_t(pairs.size()));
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
            const SampleRead original = sample(file.cardPath, spans);
            const SampleRead copy = original.bytes ? sample(file.copyPath, spans) : SampleRead();
            const QString recordedFileSystem = entries.value(file.ledgerKey).copyFileSystem;
            CopyVerdict::Kind verdict = CopyVerdict::judge(original, copy, card, recordedFileSystem, places);
            if (verdict == CopyVerdict::copyUnreadable) {
                const std::optional<CopyDrive> &drive = drives.value(QFileInfo(file.copyPath).path());
                if (!drive || !drive->answers(file.copyPath, CopyPlaces::current())) {
                    verdict = CopyVerdict::driveGone;
                    ended = true;
                }
            }
            verdicts[size_t(i)] = verdict;
            if (verdict == CopyVerdict::same)
                stamps[size_t(i)] = ComparedFile{file, *original.stamp, *copy.stamp};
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
    bool driveGone = false;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        switch (verdicts[size_t(i)]) {
        case CopyVerdict::different: result.mismatched.append(pairs.at(i)); break;
        case CopyVerdict::copyIsCardFile:
        case CopyVerdict::copyOnCard:
        case CopyVerdict::copyOffItsDrive: result.misplaced.append(pairs.at(i)); break;
        case CopyVerdict::driveGone:
            driveGone = true;
            [[fallthrough]];
        case CopyVerdict::cardUnreadable:
        case CopyVerdict::copyUnreadable:
        case CopyVerdict::changedWhileRead: result.unreadable.append(pairs.at(i)); break;
        case CopyVerdict::same: {
            result.confirmed.append(pairs.at(i));
            result.compared.append(*stamps[size_t(i)]);
            // An entry without a time is never placed by size alone (see notePlace); its bytes compared are more.
            const LedgerEntry entry = entries.value(pairs.at(i).ledgerKey);
            if (!entry.hasPlace())
                if (const LedgerEntry placed = withPlace(entry, places); placed.hasPlace())
                    result.placed.append(placed);
            break;
        }
        case CopyVerdict::unread: break;
        }
    }
    // A copy found wanting is no copy of its file from now on, whatever stopped the erase. A card file that could
    // not be read, or a drive that went away, says nothing against a copy.
    if (foundWanting) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (const CopyVerdict::Kind verdict = verdicts[size_t(i)]; CopyVerdict::marksWanting(verdict)) {
                LedgerEntry wanting = entries.value(pairs.at(i).ledgerKey);
                // A copy that is no copy where it was found is neither: the pane says it failed the last check.
                wanting.wantingBecause = verdict == CopyVerdict::different        ? LedgerEntry::Wanting::different
                                         : verdict == CopyVerdict::copyUnreadable ? LedgerEntry::Wanting::unreadable
                                                                                  : LedgerEntry::Wanting::unsaid;
                foundWanting(wanting);
            }
        }
    }
    // A drive that stopped answering is what the user has to see to first; otherwise the first file of the card
    // found wanting names the refusal.
    if (driveGone) {
        result.refusal = CopyVerdict::refusal(CopyVerdict::driveGone, {}, cardName);
        return result;
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        result.refusal = CopyVerdict::refusal(verdicts[size_t(i)], pairs.at(i).relativePath, cardName);
        if (result.refusal)
            return result;
    }
    if (compared < pairs.size())
        result.refusal = QStringLiteral("Orvel stopped comparing, so %1 wasn’t formatted.").arg(cardName);
    return result;
}

std::optional<QString> StillReadyCheck::lookAgain(const Result &checked) const
{
    for (const ComparedFile &file : checked.compared)
        if (std::optional<QString> why = file.changeSince(cardName))
            return why;
    return std::nullopt;
}
