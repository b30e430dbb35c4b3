#include "volumes/VolumeWatcher.h"

#include "platform/Log.h"
#include "volumes/MountSource.h"
#include "volumes/SystemMountSource.h"
#include "volumes/VolumePaths.h"

#include <QFileInfo>

#include <utility>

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
        if (std::optional<CardVolume> card = makeCard(path); card && !waitsForHold(path)) {
            m_cards.append(*card);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT cardsChanged();
}

std::optional<QString> VolumeWatcher::hold(const QString &path)
{
    std::optional<QString> device;
    for (const CardVolume &card : std::as_const(m_cards)) {
        if (card.url != path)
            continue;
        const std::optional<VolumeFacts> facts = m_source->facts(path);
        device = facts ? facts->device : std::nullopt;
        m_held.append({card, device});
    }
    return device;
}

std::optional<CardVolume> VolumeWatcher::letGo(const QString &path)
{
    // The erase mounted the card on its own thread a moment ago: that mount is seen, as the hold's, before the card
    // is looked for.
    if (m_started)
        m_source->catchUp();
    const auto found =
        std::find_if(m_held.cbegin(), m_held.cend(), [&](const Held &held) { return held.card.url == path; });
    if (found == m_held.cend())
        return std::nullopt;
    const Held held = *found;
    m_held.removeIf([&](const Held &other) { return other.card.url == path; });

    const QStringList mounted = m_source->mountedVolumes();
    // Where it was, if it is there; else wherever UDisks2 found room for it (another card of its label may have taken
    // its mount point meanwhile).
    QStringList places = mounted;
    if (places.removeAll(path) > 0)
        places.prepend(path);
    std::optional<CardVolume> back;
    for (const QString &place : std::as_const(places))
        if (isCard(held, place) && (back = makeCard(place)))
            break;
    const auto row =
        std::find_if(m_cards.begin(), m_cards.end(), [&](const CardVolume &card) { return card.url == path; });
    if (back && row != m_cards.end()) {
        if (*row != *back) {
            qCInfo(Log::importPrompt, "Back from its erase at another mount point: %s", qUtf8Printable(back->url));
            const CardVolume from = std::exchange(*row, *back);
            if (onCardMoved)
                onCardMoved(from, *back);
            Q_EMIT cardsChanged();
        }
    } else {
        back.reset();
        volumeUnmounted(path);
    }
    // What else was mounted meanwhile counts from now on: the erased card, another card at its mount point.
    for (const QString &other : mounted)
        if (!isListed(other))
            volumeMounted(other, true);
    return back;
}

bool VolumeWatcher::isCard(const Held &held, const QString &path) const
{
    const std::optional<VolumeFacts> facts = m_source->facts(path);
    if (!facts)
        return false;
    // A card told by neither is known only by its mount point.
    if (!held.device && !held.card.uuid)
        return path == held.card.url;
    if (held.device && facts->device != held.device)
        return false;
    return facts->uuid == held.card.uuid;
}

bool VolumeWatcher::waitsForHold(const QString &path) const
{
    return std::any_of(m_held.cbegin(), m_held.cend(),
                       [&](const Held &held) { return held.card.url == path || isCard(held, path); });
}

void VolumeWatcher::volumeMounted(const QString &path, bool isNewMount)
{
    const std::optional<CardVolume> card = makeCard(path);
    if (!card) {
        if (isNewMount)
            qCInfo(Log::importPrompt, "Not a card or drive: %s", qUtf8Printable(path));
        return;
    }
    if (waitsForHold(path)) {
        qCInfo(Log::importPrompt, "Held still by its erase, or where its row is: %s", qUtf8Printable(path));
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
    // The held card's own leaving, or that of a volume that waited for its row's mount point.
    if (std::any_of(m_held.cbegin(), m_held.cend(), [&](const Held &held) { return held.card.url == path; }))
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
