#include "engine/StillReadyCheck.h"

#include "engine/FormatReadiness.h"
#include "scanning/ClipScanner.h"
#include "scanning/MediaCategory.h"

#include "platform/DeviceWork.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The times of files of one size: sorted where known, counted where not.
struct SizeGroup
{
    std::vector<qint64> times;
    qsizetype untimed = 0;
};

class TimesBySize
{
public:
    void add(qint64 size, std::optional<qint64> msecs)
    {
        SizeGroup &group = m_groups[size];
        if (msecs)
            group.times.push_back(*msecs);
        else
            ++group.untimed;
    }
    void sort()
    {
        for (SizeGroup &group : m_groups)
            std::sort(group.times.begin(), group.times.end());
    }
    // How many files of `size` have a time within the slack of `msecs`: the asking file among them.
    qsizetype near(qint64 size, std::optional<qint64> msecs) const
    {
        const auto found = m_groups.constFind(size);
        if (found == m_groups.constEnd())
            return 0;
        const SizeGroup &group = *found;
        if (!msecs)
            return group.untimed + qsizetype(group.times.size());
        const auto first = std::upper_bound(group.times.begin(), group.times.end(), *msecs - copyTimeSlackMsecs);
        const auto last = std::lower_bound(group.times.begin(), group.times.end(), *msecs + copyTimeSlackMsecs);
        return group.untimed + qsizetype(std::max<std::ptrdiff_t>(0, last - first));
    }

private:
    QHash<qint64, SizeGroup> m_groups;
};

std::optional<qint64> msecsOf(const Clip &clip)
{
    return clip.modificationDate ? std::optional(clip.modificationDate->toMSecsSinceEpoch()) : std::nullopt;
}

} // namespace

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

QList<StillReadyCheck::LookAlike> StillReadyCheck::lookAlikes(const CardInventory &inventory,
                                                               const QString &volumeIdentity,
                                                               const QHash<QString, LedgerEntry> &entries,
                                                               const CopyPlaces &places)
{
    QList<LookAlike> found;
    if (inventory.offloaded.isEmpty())
        return found;
    TimesBySize card;
    for (const QList<Clip> *list : {&inventory.newClips, &inventory.offloaded, &inventory.missing})
        for (const Clip &clip : *list)
            card.add(clip.size, msecsOf(clip));
    card.sort();
    TimesBySize copies;
    for (const LedgerEntry &entry : entries)
        copies.add(entry.size, entry.copyModifiedMsecs);
    copies.sort();
    for (const Clip &clip : inventory.offloaded) {
        const auto entry = entries.constFind(clip.ledgerKey(volumeIdentity));
        if (entry == entries.constEnd())
            continue;
        if (card.near(clip.size, msecsOf(clip)) > 1 || copies.near(entry->size, entry->copyModifiedMsecs) > 1)
            found.append({clip.relativePath, clip.url, places.whereNow(*entry), clip.size, entry.key()});
    }
    return found;
}

std::optional<QString> StillReadyCheck::operator()() const
{
    // One reading of the mounts serves both looks, so a file's copy is compared where its presence was judged: on its
    // drive wherever that is mounted now.
    const CopyPlaces places = CopyPlaces::current();
    const CardInventory inventory = freshInventory(volumePath, volumeIdentity, rules, entries, look, &places);
    if (std::optional<QString> why = FormatReadiness::notReadyReason(inventory, volumeIdentity, discarding, cardName))
        return why;
    const QList<LookAlike> alike = lookAlikes(inventory, volumeIdentity, entries, places);
    if (alike.isEmpty())
        return std::nullopt;

    // A few files at a time, so that a drive or card that answers several reads at once is kept busy; each thread
    // reads a file's blocks and then its copy's. The first file found wanting ends the comparing.
    enum Verdict : char { unread, same, different, unreadable, copyUnreadable };
    std::vector<Verdict> verdicts(size_t(alike.size()), unread);
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> ended = false;
    std::mutex told;
    qint64 compared = 0;
    const auto compare = [&] {
        for (qsizetype i = next++; i < alike.size() && !ended; i = next++) {
            if (stopped && stopped()) {
                ended = true;
                return;
            }
            const LookAlike &file = alike.at(i);
            const std::optional<QByteArray> original = sample(file.cardPath, file.size);
            const std::optional<QByteArray> copy = original ? sample(file.copyPath, file.size) : std::nullopt;
            const Verdict verdict = !original ? unreadable
                                    : !copy   ? copyUnreadable
                                    : *original == *copy ? same
                                                         : different;
            verdicts[size_t(i)] = verdict;
            if (verdict != same) {
                ended = true;
                return;
            }
            const std::lock_guard lock(told);
            ++compared;
            if (progress)
                progress(compared, alike.size());
        }
    };
    {
        // The comparing threads use this call's locals: the pool waits for them however long a device takes, as
        // this thread itself would.
        const int threads = int(std::min<qsizetype>(alike.size(), comparingThreads)) - 1;
        DeviceWork pool({QStringLiteral("format check"), std::max(threads, 1), DeviceWork::untilEnded});
        for (int i = 0; i < threads; ++i)
            pool.start(compare);
        compare();
    }
    // A copy found wanting is no copy of its file from now on, whatever stopped the erase.
    if (foundWanting)
        for (qsizetype i = 0; i < alike.size(); ++i)
            if (verdicts[size_t(i)] == different || verdicts[size_t(i)] == copyUnreadable)
                foundWanting(entries.value(alike.at(i).ledgerKey));
    for (qsizetype i = 0; i < alike.size(); ++i) {
        const QString &name = alike.at(i).relativePath;
        if (verdicts[size_t(i)] == different)
            return QStringLiteral("The copy of “%1” at the destination doesn’t match the file on %2, so it wasn’t "
                                  "formatted.")
                .arg(name, cardName);
        if (verdicts[size_t(i)] == unreadable || verdicts[size_t(i)] == copyUnreadable)
            return QStringLiteral("Orvel couldn’t compare “%1” with its copy, so %2 wasn’t formatted.")
                .arg(name, cardName);
    }
    if (compared < alike.size())
        return QStringLiteral("Orvel stopped comparing, so %1 wasn’t formatted.").arg(cardName);
    return std::nullopt;
}
