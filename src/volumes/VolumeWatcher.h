#pragma once

#include "scanning/CardVolume.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class MountSource;

// Keeps the list of mounted volumes that count as cards or drives a user may offload: a volume counts when it lies
// under the removable-media roots, is not the root file system, is removable or ejectable, and holds neither the
// current destination nor a favourite destination. Whoever shows cards reads the list and follows cardsChanged; the card controller, which scans
// a card and offers it for import, is also handed each card a mount added or an unmount removed (onCardInserted,
// onCardRemoved). Main thread only.
class VolumeWatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<CardVolume> cards READ cards NOTIFY cardsChanged)

public:
    // Follows the system's mounts.
    explicit VolumeWatcher(QObject *parent = nullptr);
    // Follows `source`, which the watcher owns from now on.
    explicit VolumeWatcher(std::unique_ptr<MountSource> source, QObject *parent = nullptr);
    ~VolumeWatcher() override;

    // Called after a card was added: by a mount (isNewMount true) or by the listing in start() (false).
    std::function<void(const CardVolume &card, bool isNewMount)> onCardInserted;
    // Called after a listed card was removed by an unmount.
    std::function<void(const CardVolume &card)> onCardRemoved;
    // A folder copies go to (the destination, a favourite): the drive that holds it is no card. The UUID of its file
    // system, when known, tells that drive wherever it is mounted now, and tells another drive of its label that took
    // its old mount point from it; without one, the folder's path tells.
    struct HeldFolder
    {
        QString path;
        QString fileSystemUuid;
        friend bool operator==(const HeldFolder &, const HeldFolder &) = default;
    };
    // The folders held, asked afresh by every admission and refresh().
    std::function<QList<HeldFolder>()> heldFoldersProvider = [] { return QList<HeldFolder>(); };

    const QList<CardVolume> &cards() const { return m_cards; }
    bool isStarted() const { return m_started; }

    // Follows mounts and lists the volumes mounted now (isNewMount false); a second call does nothing.
    void start();
    // Applies the held folders' part of the rule again: drops cards that now hold one and lists mounted volumes that
    // now count. Calls neither action.
    void refresh();

    // The listed card at `path` is held still by its erase: unmounted, mounted again read-only for its check, then
    // given back or erased, wherever UDisks2 finds room for it. It is held as its block device and file-system UUID,
    // which stay whatever its mount point: until it is let go its row stays as it is, and neither its leaving nor its
    // coming back (at its path or anywhere else) is told. Another volume mounted at its path meanwhile (another card
    // of its label) is told once it is let go, when the path is free of its row. Returns the device it is held as
    // ("major:minor"), read now; none when no block device backs the path.
    std::optional<QString> hold(const QString &path);
    // Let go, the mounts are taken as they are then: the same card, wherever it is mounted now, keeps its row with its
    // mount point updated (onCardMoved when it moved) and is returned; a card gone is removed, and another file system
    // (the erased one) is a card removed and one added, each told; none is returned for either.
    std::optional<CardVolume> letGo(const QString &path);

    // Called when a held card is let go mounted at another path than its row had, right after its row took the new
    // path and before anything else is told.
    std::function<void(const CardVolume &from, const CardVolume &to)> onCardMoved;

Q_SIGNALS:
    void cardsChanged();

private:
    // A card held still, as it was listed, and what tells it wherever it is mounted.
    struct Held
    {
        CardVolume card;
        std::optional<QString> device;
    };

    void volumeMounted(const QString &path, bool isNewMount);
    void volumeUnmounted(const QString &path);
    std::optional<CardVolume> makeCard(const QString &path) const;
    static bool holdsOne(const QString &volumePath, const std::optional<QString> &uuid, const QList<HeldFolder> &held);
    bool isListed(const QString &path) const;
    // The volume at `path` is a held card itself, or stands where a held card's row is: it waits for the hold's end.
    bool waitsForHold(const QString &path) const;
    // The volume at `path` is the card `held`: the same block device and the same file-system UUID.
    bool isCard(const Held &held, const QString &path) const;

    std::unique_ptr<MountSource> m_source;
    QList<CardVolume> m_cards;
    QList<Held> m_held;
    bool m_started = false;
};
