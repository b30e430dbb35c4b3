#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <functional>

// The part of UDisks2 an erase speaks to, for one card partition "sdb1" mounted at /media/u/CARD, on a bus of the
// test's own: the device resolved to its block, its mount points, its device number and its file system's UUID, the
// machine's other block devices with theirs, each block's device node, and unmount, format and mount. Unmount answers
// "busy" as many times as asked, as UDisks2 does while a program has a file open on the card. It answers on a thread
// of its own, so that the blocking calls of the test's thread reach it.
class FakeUDisks final : public QDBusVirtualObject
{
public:
    static constexpr char block[] = "/org/freedesktop/UDisks2/block_devices/sdb1";
    static constexpr char busyText[] = "Error unmounting /dev/sdb1: target is busy";
    static constexpr char cardUuid[] = "4A1B-2C3D";
    // The card's block device number, as the mount table and sysfs write it.
    static constexpr char cardDevice[] = "8:17";

    // Another block device of the machine ("loop1": /org/freedesktop/UDisks2/block_devices/loop1), with its file
    // system's UUID (empty: none) and where it is mounted.
    struct OtherBlock
    {
        QString name;
        QString uuid;
        QStringList mountPoints;
    };

    FakeUDisks();
    ~FakeUDisks() override;

    // Serves on the bus at `address`; false when that could not be done.
    bool serveOn(const QString &address);

    // The card as it was at the start: mounted at /media/u/CARD, free, nothing asked yet.
    void reset();
    // The next `count` unmounts after the next `freeFirst` answer busy.
    void setBusyAnswers(int count, int freeFirst = 0);
    // Unmount answers with this D-Bus error instead (empty: it does not).
    void setUnmountError(const QString &name, const QString &text);
    // A mount with no options (the card given back writable, or mounted after the erase) answers with this D-Bus error
    // (empty: it does not).
    void setMountError(const QString &name, const QString &text);
    // Told on the stand-in's thread of each unmount asked (counted from 1), before it is answered: what happens while
    // a try to unmount is under way.
    void setWhileUnmounting(std::function<void(int unmount)> whileUnmounting);
    void setMountPoint(const QString &mountPoint);
    void setMountPoints(const QStringList &mountPoints);
    // The card's file system's UUID (empty: it has none).
    void setUuid(const QString &uuid);
    // The card's block device number, "major:minor".
    void setDevice(const QString &device);
    // The machine's other block devices; the list of block devices cannot be had when `listed` is false.
    void setOtherBlocks(const QList<OtherBlock> &others, bool listed = true);
    // What was asked of it, in order: "Unmount", "Format exfat CARD", "Mount", "Mount ro" (with those options).
    QStringList calls() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QThread m_thread;
    QString m_connectionName;
    // What happens while an unmount is under way may change the card (setWhileUnmounting), on the stand-in's thread.
    mutable QRecursiveMutex m_mutex;
    int m_busyAnswers = 0;
    int m_freeFirst = 0;
    QString m_errorName;
    QString m_errorText;
    QString m_mountErrorName;
    QString m_mountErrorText;
    std::function<void(int)> m_whileUnmounting;
    int m_unmounts = 0;
    QStringList m_mountPoints{QStringLiteral("/media/u/CARD")};
    QString m_label = QStringLiteral("CARD");
    QString m_uuid = QString::fromLatin1(cardUuid);
    QString m_device = QString::fromLatin1(cardDevice);
    QList<OtherBlock> m_others;
    bool m_blocksListed = true;
    QStringList m_calls;
};
