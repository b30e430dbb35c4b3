#include "volumes/VolumeWatcher.h"

#include "platform/Log.h"
#include "volumes/MountSource.h"
#include "volumes/SystemMountSource.h"
#include "volumes/VolumePaths.h"

#include <QFileInfo>

VolumeWatcher::VolumeWatcher(QObject *parent)
    : VolumeWatcher(std::make_unique<SystemMountSource>(), parent)
{
}

VolumeWatcher::VolumeWatcher(std::unique_ptr<MountSource> source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
}

VolumeWatcher::~VolumeWatcher() = default;

void VolumeWatcher::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(m_source.get(), &MountSource::mounted, this, [this](const QString &path) {
        qCInfo(Log::importPrompt, "Mounted: %s", qUtf8Printable(path));
        volumeMounted(path, true);
    });
    connect(m_source.get(), &MountSource::unmounted, this, &VolumeWatcher::volumeUnmounted);
    m_source->start();
    for (const QString &path : m_source->mountedVolumes())
        volumeMounted(path, false);
}

void VolumeWatcher::refresh()
{
    const QList<HeldFolder> held = heldFoldersProvider ? heldFoldersProvider() : QList<HeldFolder>();
    bool changed = false;
    if (!held.isEmpty())
        changed = m_cards.removeIf([&](const CardVolume &card) { return holdsOne(card.url, card.uuid, held); }) > 0;
    for (const QString &path : m_source->mountedVolumes()) {
        if (isListed(path))
            continue;
        if (std::optional<CardVolume> card = makeCard(path); card && !isHeld(path, card->uuid)) {
            m_cards.append(*card);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT cardsChanged();
}

void VolumeWatcher::hold(const QString &path)
{
    for (const CardVolume &card : std::as_const(m_cards))
        if (card.url == path)
            m_held.append(card);
}

void VolumeWatcher::letGo(const QString &path)
{
    QList<CardVolume> released;
    m_held.removeIf([&](const CardVolume &card) {
        if (card.url != path)
            return false;
        released.append(card);
        return true;
    });
    if (released.isEmpty())
        return;
    const QStringList mounted = m_source->mountedVolumes();
    const std::optional<CardVolume> now = mounted.contains(path) ? makeCard(path) : std::nullopt;
    if (!now || !released.contains(*now))
        volumeUnmounted(path);
    if (now)
        volumeMounted(path, true);
    // Wherever else its file system was mounted meanwhile counts from now on.
    for (const QString &other : mounted)
        if (!isListed(other))
            volumeMounted(other, true);
}

bool VolumeWatcher::isHeld(const QString &path, const std::optional<QString> &uuid) const
{
    return std::any_of(m_held.cbegin(), m_held.cend(), [&](const CardVolume &card) {
        return card.url == path || (uuid && !uuid->isEmpty() && card.uuid == uuid);
    });
}

void VolumeWatcher::volumeMounted(const QString &path, bool isNewMount)
{
    const std::optional<CardVolume> card = makeCard(path);
    if (!card) {
        if (isNewMount)
            qCInfo(Log::importPrompt, "Not a card or drive: %s", qUtf8Printable(path));
        return;
    }
    if (isHeld(path, card->uuid)) {
        qCInfo(Log::importPrompt, "Held still by its erase: %s", qUtf8Printable(path));
        return;
    }
    if (isListed(path)) {
        qCInfo(Log::importPrompt, "Already listed: %s", qUtf8Printable(path));
        return;
    }
    m_cards.append(*card);
    Q_EMIT cardsChanged();
    if (onCardInserted)
        onCardInserted(*card, isNewMount);
}

void VolumeWatcher::volumeUnmounted(const QString &path)
{
    if (isHeld(path, std::nullopt))
        return;
    QList<CardVolume> removed;
    m_cards.removeIf([&](const CardVolume &card) {
        if (card.url != path)
            return false;
        removed.append(card);
        return true;
    });
    if (removed.isEmpty())
        return;
    Q_EMIT cardsChanged();
    for (const CardVolume &card : removed) {
        if (onCardRemoved)
            onCardRemoved(card);
    }
}

std::optional<CardVolume> VolumeWatcher::makeCard(const QString &path) const
{
    // The path rule comes first so that no fact is read of a mount that could never count (a network share or a hung
    // mount elsewhere); the answer is the same in either order.
    if (!VolumePaths::isUnderVolumeRoots(path))
        return std::nullopt;
    const std::optional<VolumeFacts> facts = m_source->facts(path);
    if (!facts)
        return std::nullopt;
    if (facts->isRootFileSystem.value_or(false))
        return std::nullopt;
    if (!facts->isRemovable.value_or(false) && !facts->isEjectable.value_or(false))
        return std::nullopt;
    if (holdsOne(path, facts->uuid, heldFoldersProvider ? heldFoldersProvider() : QList<HeldFolder>()))
        return std::nullopt;
    return CardVolume{path, facts->name.value_or(QFileInfo(path).fileName()), facts->uuid};
}

bool VolumeWatcher::holdsOne(const QString &volumePath, const std::optional<QString> &uuid,
                             const QList<HeldFolder> &held)
{
    return std::any_of(held.cbegin(), held.cend(), [&](const HeldFolder &folder) {
        if (!folder.fileSystemUuid.isEmpty() && uuid && !uuid->isEmpty())
            return folder.fileSystemUuid.compare(*uuid, Qt::CaseInsensitive) == 0;
        return VolumePaths::liesOn(folder.path, volumePath);
    });
}

bool VolumeWatcher::isListed(const QString &path) const
{
    return std::any_of(m_cards.cbegin(), m_cards.cend(), [&](const CardVolume &card) { return card.url == path; });
}
