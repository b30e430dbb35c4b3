#include "app/cards/CardCapacities.h"

#include "engine/VolumeInfo.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace {

// Reads still running at the end are waited for this long at most.
constexpr int shutdownWaitMsecs = 1000;

bool isMountPoint(const QString &path)
{
    struct stat self{};
    struct stat parent{};
    const QByteArray encoded = QFile::encodeName(path);
    if (::stat(encoded.constData(), &self) != 0 || ::stat(QByteArray(encoded + "/..").constData(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

} // namespace

// Two threads: one card that stopped answering still leaves the others readable. A read hanging in a dead file system
// at the end is left behind rather than block quitting.
CardCapacities::CardCapacities(QObject *parent)
    : QObject(parent), m_pool({QStringLiteral("card capacities"), 2, shutdownWaitMsecs})
{
}

CardCapacities::~CardCapacities() = default;

QString CardCapacities::key(const CardVolume &card)
{
    return card.url + u'\n' + card.name + u'\n' + card.uuid.value_or(QStringLiteral("-"));
}

std::optional<qint64> CardCapacities::capacity(const CardVolume &card)
{
    const QString k = key(card);
    const auto found = m_entries.constFind(k);
    if (found != m_entries.cend())
        return found->bytes;
    m_entries.insert(k, Entry{});
    const QString path = card.url;
    m_pool.run(this, [path] { return read(path); }, [this, k](std::optional<qint64> bytes) {
        const auto entry = m_entries.find(k);
        if (entry == m_entries.end())
            return; // forgotten meanwhile
        entry->answered = true;
        if (entry->bytes == bytes)
            return;
        entry->bytes = bytes;
        Q_EMIT changed();
    });
    return std::nullopt;
}

bool CardCapacities::isRead(const CardVolume &card) const
{
    const auto found = m_entries.constFind(key(card));
    return found != m_entries.cend() && found->answered;
}

void CardCapacities::retain(const QList<CardVolume> &cards)
{
    QSet<QString> keep;
    for (const CardVolume &card : cards)
        keep.insert(key(card));
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (keep.contains(entry.key()))
            ++entry;
        else
            entry = m_entries.erase(entry);
    }
}

std::optional<qint64> CardCapacities::read(const QString &mountPoint)
{
    if (!isMountPoint(mountPoint))
        return std::nullopt;
    return VolumeInfo::totalBytes(mountPoint);
}
