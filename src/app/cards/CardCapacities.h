#pragma once

#include "platform/DeviceWork.h"
#include "scanning/CardVolume.h"

#include <QHash>
#include <QObject>

#include <optional>

// The capacity of each mounted card, read once per mount on a worker thread: a card reader's slow or hung file system
// must never stall a repaint. A path that is no longer a mount point reads as unknown rather than as the capacity of
// the disk beneath it. Main-thread object.
class CardCapacities : public QObject
{
    Q_OBJECT

public:
    explicit CardCapacities(QObject *parent = nullptr);
    // Waits a moment for reads still running; a read that hangs is let go of rather than waited for.
    ~CardCapacities() override;

    // The capacity as read; absent while the first read runs or when it cannot be read. Starts that read.
    std::optional<qint64> capacity(const CardVolume &card);
    // A read of the card has answered, whatever it found.
    bool isRead(const CardVolume &card) const;
    // Forgets every card that is not in `cards`, so that a card mounted again is read again.
    void retain(const QList<CardVolume> &cards);

    // The total size of the file system mounted at `mountPoint`; absent when nothing is mounted there. Blocking.
    static std::optional<qint64> read(const QString &mountPoint);

Q_SIGNALS:
    // A read answered with a capacity other than the one known (at first: none).
    void changed();

private:
    static QString key(const CardVolume &card);

    // A card is listed from the moment its read starts.
    struct Entry
    {
        std::optional<qint64> bytes;
        bool answered = false;
    };
    QHash<QString, Entry> m_entries;
    DeviceWork m_pool; // last: its answers reach the entries only while they exist
};
