#pragma once

#include "platform/DeviceWork.h"
#include "scanning/CardInventory.h"
#include "scanning/LedgerEntry.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Ledger;
class QTimer;

// Whether the copies a card's inventory counts are still at the destination: looked at every few seconds, off the
// main thread, while the card is on screen with its verified copies, so that a copy deleted, moved or cut short
// outside Orvel (or one put back) changes what the card is ready for within one period. A look stats the recorded
// copies of the card's own files, whatever else the destination holds, against the ledger's entries as last read (read
// again only once the ledger changes). Never more than one look runs: a destination that stops answering holds one
// thread, not one per period. Main thread only.
class CopyWatch : public QObject
{
    Q_OBJECT

public:
    // The period the application looks at the copies with.
    static constexpr int periodMsecs = 3000;

    // Looks every `period` milliseconds.
    CopyWatch(std::shared_ptr<const Ledger> ledger, int period, QObject *parent = nullptr);
    ~CopyWatch() override;

    // Follows the copies of `inventory`, the card `volumeIdentity`'s files as the window shows them; none stops. The
    // same inventory again keeps the looks going as they were.
    void follow(const std::optional<CardInventory> &inventory, const QString &volumeIdentity);

Q_SIGNALS:
    // The copies are no longer as the followed inventory has them: `now` is the card's files classified again, with
    // what the scan set aside as it was.
    void changed(const CardInventory &now);

private:
    using Entries = std::shared_ptr<const QHash<QString, LedgerEntry>>;
    struct Look
    {
        CardInventory now;
        Entries entries;
    };

    void look();

    const std::shared_ptr<const Ledger> m_ledger;
    QTimer *m_timer;
    DeviceWork m_pool;
    std::optional<CardInventory> m_inventory;
    QString m_volumeIdentity;
    WorkGeneration m_followed; // the inventory followed; a look at an older one is dropped
    Entries m_entries;         // the card's entries by key as last read; none once the ledger or the card changed
    quint64 m_ledgerChanges = 0;
    bool m_looking = false;
};
