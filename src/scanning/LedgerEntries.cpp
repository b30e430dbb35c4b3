/*
 * Grows the ledger's list at its tail and rebuilds it for every other change. Appending numbers an
 * entry and passes it to keep, which turns a filled tail into a shared block. Removing and
 * updating walk the entries in order and build a second list through keep, so the numbers already
 * given survive, and that list replaces this one only if something changed. Copies of the list
 * taken earlier still hold the old blocks and see none of it.
 */
#include "scanning/LedgerEntries.h"

#include "scanning/CopyPlaces.h"

#include <QHash>

#include <algorithm>

LedgerEntries::LedgerEntries(const QList<LedgerEntry> &entries)
{
    for (const LedgerEntry &entry : entries)
        append(entry);
}

void LedgerEntries::append(const LedgerEntry &entry)
{
    append(LedgerEntry(entry));
}

void LedgerEntries::append(LedgerEntry &&entry)
{
    // Whatever order the entry came with is overwritten; the counter starts at 0, so the first
    // entry gets 1.
    entry.recordedOrder = ++m_lastOrder;
    keep(std::move(entry));
}

void LedgerEntries::keep(LedgerEntry &&entry)
{
    if (m_tail.isEmpty())
        m_tail.reserve(blockSize);
    m_tail.append(std::move(entry));
    ++m_size;
    // A full tail is sealed at once, so 4097 entries stand as one block and a tail of one.
    if (m_tail.size() == blockSize) {
        m_full.append(std::make_shared<const QList<LedgerEntry>>(std::move(m_tail)));
        m_tail = {};
    }
}

qsizetype LedgerEntries::removeIf(const std::function<bool(const LedgerEntry &)> &matches)
{
    QList<LedgerEntry> removed;
    LedgerEntries kept;
    // The counter carries over even when the newest entries go, so a removed entry's number is not
    // given out again.
    kept.m_lastOrder = m_lastOrder;
    forEach([&](const LedgerEntry &entry) {
        if (matches(entry))
            removed.append(entry);
        else
            kept.keep(LedgerEntry(entry));
    });
    if (removed.isEmpty())
        return 0;
    *this = std::move(kept);
    // Both indexes point into `removed`, which must not change from here on. They spare comparing
    // each entry left with each one removed.
    QHash<QString, QList<const LedgerEntry *>> byPath;
    for (const LedgerEntry &entry : removed)
        byPath[entry.destinationPath].append(&entry);
    QHash<QString, QList<const LedgerEntry *>> byPlace; // by path inside the file system
    for (const LedgerEntry &entry : removed)
        if (entry.hasPlace())
            byPlace[entry.copyPathInFileSystem].append(&entry);
    update([&](LedgerEntry &entry) {
        // A mark once set stays set, whichever entries are removed later.
        if (entry.copyPlaceTakenLater)
            return false;
        // A removed entry that shares both path and place is listed twice here, which does not
        // alter the answer.
        QList<const LedgerEntry *> candidates = byPath.value(entry.destinationPath);
        if (entry.hasPlace())
            candidates += byPlace.value(entry.copyPathInFileSystem);
        const bool taken = std::any_of(candidates.cbegin(), candidates.cend(),
                                       [&entry](const LedgerEntry *later) { return takesPlaceOf(*later, entry); });
        entry.copyPlaceTakenLater = taken;
        return taken;
    });
    return removed.size();
}

qsizetype LedgerEntries::update(const std::function<bool(LedgerEntry &)> &change)
{
    qsizetype changed = 0;
    LedgerEntries updated;
    updated.m_lastOrder = m_lastOrder;
    forEach([&](const LedgerEntry &entry) {
        LedgerEntry copy = entry;
        if (change(copy))
            ++changed;
        updated.keep(std::move(copy));
    });
    if (changed > 0)
        *this = std::move(updated);
    return changed;
}

void LedgerEntries::forEach(const std::function<void(const LedgerEntry &)> &visit) const
{
    for (const auto &block : m_full) {
        for (const LedgerEntry &entry : *block)
            visit(entry);
    }
    for (const LedgerEntry &entry : m_tail)
        visit(entry);
}

QList<LedgerEntry> LedgerEntries::toList() const
{
    QList<LedgerEntry> all;
    all.reserve(m_size);
    forEach([&all](const LedgerEntry &entry) { all.append(entry); });
    return all;
}

QList<LedgerEntry> LedgerEntries::last(qsizetype count) const
{
    QList<LedgerEntry> tail;
    // A count above the size skips nothing. With 10000 entries and a count of 100, 9900 are
    // skipped: two whole blocks (8192) unvisited, then the first 1708 of the tail.
    const qsizetype skip = m_size - std::min(count, m_size);
    qsizetype at = 0;
    // Only the blocks that hold the last entries are visited.
    for (const auto &block : m_full) {
        if (at + block->size() <= skip) {
            at += block->size();
            continue;
        }
        for (const LedgerEntry &entry : *block) {
            if (at++ >= skip)
                tail.append(entry);
        }
    }
    for (const LedgerEntry &entry : m_tail) {
        if (at++ >= skip)
            tail.append(entry);
    }
    return tail;
}
