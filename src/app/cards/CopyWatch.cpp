#include "app/cards/CopyWatch.h"

#include "scanning/Ledger.h"

#include <QTimer>

CopyWatch::CopyWatch(std::shared_ptr<const Ledger> ledger, int period, QObject *parent)
    // One thread: a look still waiting on a hung destination is never joined by another. At the end it is waited
    // for a moment, then left behind; its answer is never applied.
    : QObject(parent), m_ledger(std::move(ledger)), m_timer(new QTimer(this)),
      m_pool({QStringLiteral("copy watch"), 1, 200})
{
    m_timer->setInterval(period);
    connect(m_timer, &QTimer::timeout, this, &CopyWatch::look);
    connect(m_ledger.get(), &Ledger::entriesChanged, this, [this] {
        m_entries.reset();
        ++m_ledgerChanges;
    });
}

CopyWatch::~CopyWatch() = default;

void CopyWatch::follow(const std::optional<CardInventory> &inventory, const QString &volumeIdentity)
{
    // A card with no recorded copy has nothing at the destination to lose.
    const bool anyCopy = inventory && !(inventory->offloaded.isEmpty() && inventory->missing.isEmpty());
    const std::optional<CardInventory> wanted = anyCopy ? inventory : std::nullopt;
    if (wanted == m_inventory && volumeIdentity == m_volumeIdentity)
        return;
    m_inventory = wanted;
    if (volumeIdentity != m_volumeIdentity)
        m_entries.reset(); // another card's entries
    m_volumeIdentity = volumeIdentity;
    (void)m_followed.next();
    if (m_inventory)
        m_timer->start();
    else
        m_timer->stop();
}

void CopyWatch::look()
{
    if (!m_inventory || m_looking)
        return;
    m_looking = true;
    const quint64 generation = m_followed.current();
    const quint64 ledgerChanges = m_ledgerChanges;
    m_pool.run(
        this,
        [known = *m_inventory, identity = m_volumeIdentity, entries = m_entries, ledger = m_ledger,
         watch = m_followed.watch(generation)]() -> Look {
            if (!watch.isCurrent())
                return {};
            Look look{{}, entries ? entries : std::make_shared<const QHash<QString, LedgerEntry>>(ledger->entriesByKey(identity))};
            look.now = CardInventory::classify(known.newClips + known.offloaded + known.missing, identity,
                                               *look.entries);
            look.now.ignored = known.ignored;
            look.now.unreadable = known.unreadable;
            return look;
        },
        [this, generation, ledgerChanges](const Look &look) {
            m_looking = false;
            // Entries read before the ledger last changed describe the ledger as it was, and those read for a card
            // no longer followed another card's.
            if (ledgerChanges == m_ledgerChanges && look.entries && m_followed.isCurrent(generation))
                m_entries = look.entries;
            if (!m_followed.isCurrent(generation) || !m_inventory || !look.entries || look.now == *m_inventory)
                return;
            Q_EMIT changed(look.now);
        });
}
