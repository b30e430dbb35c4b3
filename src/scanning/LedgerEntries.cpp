#include "scanning/LedgerEntries.h"

LedgerEntries::LedgerEntries(const QList<LedgerEntry> &entries)
{
    for (const LedgerEntry &entry : entries)
        append(entry);
}

void LedgerEntries::append(const LedgerEntry &entry)
{
    if (m_tail.isEmpty())
        m_tail.reserve(blockSize);
    m_tail.append(entry);
    ++m_size;
    if (m_tail.size() == blockSize) {
        m_full.append(std::make_shared<const QList<LedgerEntry>>(std::move(m_tail)));
        m_tail = {};
    }
}

qsizetype LedgerEntries::removeIf(const std::function<bool(const LedgerEntry &)> &matches)
{
    LedgerEntries kept;
    forEach([&](const LedgerEntry &entry) {
        if (!matches(entry))
            kept.append(entry);
    });
    const qsizetype removed = m_size - kept.m_size;
    if (removed > 0)
        *this = std::move(kept);
    return removed;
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
