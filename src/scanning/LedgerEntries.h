#pragma once

#include "scanning/LedgerEntry.h"

#include <QList>

#include <functional>
#include <memory>

// The ledger's entries, in order, kept in blocks that never change once full: copying the whole list (the writer's
// snapshot, a reader's view) costs a pointer per block and at most one partly filled block, whatever the ledger's
// size, so whoever appends next never copies a hundred thousand entries.
class LedgerEntries
{
public:
    static constexpr qsizetype blockSize = 4096;

    LedgerEntries() = default;
    explicit LedgerEntries(const QList<LedgerEntry> &entries);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Appends the entry as the last one recorded (see LedgerEntry::recordedOrder).
    void append(const LedgerEntry &entry);
    void append(LedgerEntry &&entry);
    // Removes every entry that matches and returns how many went; rebuilds the blocks. An entry left whose place a
    // removed one recorded later for another file is marked as taken: what was said of that place stays said.
    qsizetype removeIf(const std::function<bool(const LedgerEntry &)> &matches);
    // Gives each entry that `change` changes (returning true) its new value; returns how many changed.
    qsizetype update(const std::function<bool(LedgerEntry &)> &change);

    // Every entry in order.
    void forEach(const std::function<void(const LedgerEntry &)> &visit) const;
    QList<LedgerEntry> toList() const;
    // The last `count` entries, in order.
    QList<LedgerEntry> last(qsizetype count) const;

private:
    QList<std::shared_ptr<const QList<LedgerEntry>>> m_full;
    QList<LedgerEntry> m_tail;
    qsizetype m_size = 0;
    quint64 m_lastOrder = 0;

    void keep(LedgerEntry &&entry);
};
