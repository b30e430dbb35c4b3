#pragma once

#include "platform/MountTable.h"

#include <QObject>

class QFile;
class QSocketNotifier;

// Follows the kernel's mount table: the kernel marks /proc/self/mountinfo with an exceptional condition whenever a
// mount appears or goes, and the monitor then reads the table again and reports the difference, on the thread that
// owns it.
class MountMonitor : public QObject
{
    Q_OBJECT

public:
    explicit MountMonitor(const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"), QObject *parent = nullptr);
    ~MountMonitor() override;

    // Reads the table and starts following it; a second call does nothing.
    void start();
    const QList<MountEntry> &entries() const { return m_entries; }

    // Reads the table again and reports what changed since the last read.
    void reread();

Q_SIGNALS:
    void mounted(const MountEntry &entry);
    void unmounted(const MountEntry &entry);

private:
    QList<MountEntry> readTable();

    QString m_path;
    QFile *m_file = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QList<MountEntry> m_entries;
};
