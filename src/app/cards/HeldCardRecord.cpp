/*
 * Finds a card in the mount table, keeps what identifies it in a small JSON file, and later works
 * out from the table and the device's path what became of it. The of() functions search by mount
 * point, while mountIn() and look() go by the recorded device. The table is searched from its end,
 * so of several matching entries the one listed last counts.
 */
#include "app/cards/HeldCardRecord.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/VolumeFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// Options are compared whole: "ro,nosuid" is read-only, "rw,errors=remount-ro" is not.
bool isReadOnly(const MountEntry &entry)
{
    return entry.mountOptions.split(u',').contains(QStringLiteral("ro"));
}

// The block device a mount is from, by its number. A FUSE mount (exFAT) carries an anonymous number of its own in the
// table, so the device is read from its source; a source that can't be read leaves the table's number, which no block
// device has for a FUSE mount.
QString deviceNumberOf(const MountEntry &entry)
{
    // The fallback has the same "major:minor" form: 8 and 17 give "8:17".
    return VolumeFacts::read(entry).device.value_or(QString::number(entry.major) + u':' + QString::number(entry.minor));
}

} // namespace

std::optional<HeldCardRecord> HeldCardRecord::of(const CardVolume &card, const QList<MountEntry> &table)
{
    // An entry at the card's place whose source is not under /dev/ is passed over, and the search
    // goes on to earlier ones.
    for (auto entry = table.crbegin(); entry != table.crend(); ++entry)
        if (entry->mountPoint == card.url && entry->source.startsWith(QStringLiteral("/dev/")))
            return HeldCardRecord{entry->source, card.uuid.value_or(QString()), card.name, card.url};
    return std::nullopt;
}

std::optional<HeldCardRecord> HeldCardRecord::of(const CardVolume &card, const QString &device,
                                                 const QList<MountEntry> &table)
{
    // The first match from the end decides: when its number differs from `device` the answer is
    // none, and earlier mounts at that place are not tried. Handing on just this entry makes the
    // record come from the very mount whose number was compared.
    for (auto entry = table.crbegin(); entry != table.crend(); ++entry)
        if (entry->mountPoint == card.url && entry->source.startsWith(QStringLiteral("/dev/")))
            return deviceNumberOf(*entry) == device ? of(card, {*entry}) : std::nullopt;
    return std::nullopt;
}

QString HeldCardRecord::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Orvel/held-card.json");
}

Expected<void> HeldCardRecord::write(const QString &path) const
{
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return Failure{QStringLiteral("Couldn’t make the folder of ") + path};
    QJsonObject json{{QStringLiteral("device"), device},
                     {QStringLiteral("uuid"), uuid},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("mountPoint"), mountPoint}};
    // Left out when false, which read() takes the same way as a missing key.
    if (formatAsked)
        json.insert(QStringLiteral("formatAsked"), true);
    return AtomicFile::write(path, QJsonDocument(json).toJson());
}

std::optional<HeldCardRecord> HeldCardRecord::read(const QString &path)
{
    QFile file(path);
    // A file that is absent or can't be opened gives none and is left where it is; only one that
    // opens but makes no sense is removed.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Broken JSON gives an empty object, so every field comes out empty and the device check below
    // rejects it.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    HeldCardRecord record{json.value(QStringLiteral("device")).toString(), json.value(QStringLiteral("uuid")).toString(),
                          json.value(QStringLiteral("name")).toString(),
                          json.value(QStringLiteral("mountPoint")).toString(),
                          json.value(QStringLiteral("formatAsked")).toBool()};
    if (!record.device.startsWith(QStringLiteral("/dev/"))) {
        qCWarning(Log::app, "The record of a held card can't be read; removing it");
        remove(path);
        return std::nullopt;
    }
    return record;
}

void HeldCardRecord::remove(const QString &path)
{
    // A missing file counts as removed. A failure is only logged; the caller isn't told.
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(Log::app, "The record of the held card couldn't be removed");
}

std::optional<MountEntry> HeldCardRecord::mountIn(const QList<MountEntry> &table) const
{
    // The source must match exactly: a record of "/dev/sdb1" doesn't find a mount of "/dev/sdb".
    for (auto entry = table.crbegin(); entry != table.crend(); ++entry)
        if (entry->source == device)
            return *entry;
    return std::nullopt;
}

HeldCardRecord::Left HeldCardRecord::look(const QList<MountEntry> &table) const
{
    // The table is asked first; whether the device's path exists matters only for a card mounted
    // nowhere.
    if (const std::optional<MountEntry> mounted = mountIn(table))
        return isReadOnly(*mounted) ? Left::readOnly : Left::givenBack;
    return QFileInfo::exists(device) ? Left::unmounted : Left::gone;
}
