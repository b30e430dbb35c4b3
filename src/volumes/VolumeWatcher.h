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
    // given back or erased. Until it is let go its row stays as it is, and neither its leaving nor its coming back
    // (there, or wherever its file system is mounted) is told. Let go, the mounts are taken as they are then: a card
    // gone is removed, and another file system there (the erased one) is a card removed and one added, each told.
    void hold(const QString &path);
    void letGo(const QString &path);

Q_SIGNALS:
    void cardsChanged();

private:
    void volumeMounted(const QString &path, bool isNewMount);
    void volumeUnmounted(const QString &path);
    std::optional<CardVolume> makeCard(const QString &path) const;
    static bool holdsOne(const QString &volumePath, const std::optional<QString> &uuid, const QList<HeldFolder> &held);
    bool isListed(const QString &path) const;
    bool isHeld(const QString &path, const std::optional<QString> &uuid) const;

    std::unique_ptr<MountSource> m_source;
    QList<CardVolume> m_cards;
    QList<CardVolume> m_held; // the cards held still, as they were listed
    bool m_started = false;
};
