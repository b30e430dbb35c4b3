#include "platform/MountMonitor.h"

#include <QFile>
#include <QHash>
#include <QSocketNotifier>

MountMonitor::MountMonitor(const QString &mountInfoPath, QObject *parent)
    : QObject(parent)
    , m_path(mountInfoPath)
{
}

MountMonitor::~MountMonitor() = default;

void MountMonitor::start()
{
    if (m_file)
        return;
    m_file = new QFile(m_path, this);
    if (m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_notifier = new QSocketNotifier(m_file->handle(), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MountMonitor::reread);
    }
    m_entries = readTable();
}

QList<MountEntry> MountMonitor::readTable()
{
    // Reading through the watched handle to its end is what clears the kernel's mark.
    if (m_file && m_file->isOpen() && m_file->seek(0))
        return MountTable::parse(m_file->readAll());
    return MountTable::read(m_path);
}

void MountMonitor::reread()
{
    const QList<MountEntry> now = readTable();

    QHash<int, qsizetype> before;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        before.insert(m_entries[i].mountId, i);
    QHash<int, qsizetype> after;
    for (qsizetype i = 0; i < now.size(); ++i)
        after.insert(now[i].mountId, i);

    // The kernel hands a freed mount ID to the next mount: a card pulled and another put in between two reads may
    // come back under the same ID, at another path or from another device. Only the same ID for the same file system
    // at the same place is the same mount.
    const auto same = [](const MountEntry &a, const MountEntry &b) {
        return a.mountPoint == b.mountPoint && a.source == b.source && a.major == b.major && a.minor == b.minor
            && a.root == b.root;
    };
    const QList<MountEntry> previous = std::exchange(m_entries, now);
    for (const MountEntry &entry : previous) {
        const auto kept = after.constFind(entry.mountId);
        if (kept == after.cend() || !same(entry, now[*kept]))
            Q_EMIT unmounted(entry);
    }
    for (const MountEntry &entry : now) {
        const auto was = before.constFind(entry.mountId);
        if (was == before.cend() || !same(entry, previous[*was]))
            Q_EMIT mounted(entry);
    }
}
