/*
 * Holds the presets and the active ID in memory and mirrors them to one JSON file. A change builds
 * a new list, passes it to setPresets(), which signals only a real difference, and then calls
 * save(). Loading works the other way round: the file is decoded into a separate Contents value,
 * and the store's state is replaced only if all of it was good. Failures of either direction end
 * up in the last-error text.
 */
#include "stores/PresetStore.h"

#include "platform/Text.h"
#include "stores/StoreJson.h"
#include "stores/StoreRules.h"

#include <QJsonArray>

namespace {

// A name as the store compares it: trimmed, a blank one standing for the untitled name.
QString cleaned(const QString &name)
{
    const QString trimmed = Text::trimUnicodeSpaces(name);
    return trimmed.isEmpty() ? PresetStore::untitledName() : trimmed;
}

// What the file holds, read whole or not at all.
struct Contents
{
    QList<OffloadPreset> presets;
    // As written in the file; it may name a preset that isn't in the list, which load() sorts out.
    std::optional<QUuid> activeID;
};

// A single bad preset fails the whole file, so the user never gets a silently shortened list that
// the next save would make permanent.
Expected<Contents> decode(const QJsonObject &root)
{
    const auto list = StoreJson::requiredArray(root, QStringLiteral("presets"));
    if (!list)
        return list.failure();
    const auto activeID = StoreJson::optionalUuid(root, QStringLiteral("activeID"));
    if (!activeID)
        return activeID.failure();
    Contents contents{{}, *activeID};
    for (const QJsonValue &value : *list) {
        if (!value.isObject())
            return Failure{QStringLiteral("A preset isn’t an object.")};
        const Expected<OffloadPreset> preset = OffloadPreset::fromJsonObject(value.toObject());
        if (!preset)
            return preset.failure();
        contents.presets.append(*preset);
    }
    return Expected{contents};
}

} // namespace

PresetStore::PresetStore(std::optional<QString> filePath, QList<OffloadPreset> presets, std::optional<QUuid> activeID,
                         QObject *parent)
    : QObject(parent)
{
    // Without a path the store lives in memory only: load() and save() return at once.
    if (filePath)
        m_file.emplace(*filePath);
    // The given presets are the starting content. They stay when the file is missing or can't be
    // read, and are replaced when load() succeeds.
    setPresets(std::move(presets));
    setActiveID(activeID);
    load();
}

QString PresetStore::defaultFilePath()
{
    return StoreFile::defaultPath(QStringLiteral("presets.json"));
}

std::optional<OffloadPreset> PresetStore::preset(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const OffloadPreset &preset : m_presets) {
        if (preset.id == *id)
            return preset;
    }
    return std::nullopt;
}

QString PresetStore::uniqueName(const QString &wanted, const std::optional<QUuid> &excluding) const
{
    return StoreRules::uniqueName(wanted, [&](const QString &candidate) {
        return std::any_of(m_presets.cbegin(), m_presets.cend(), [&](const OffloadPreset &preset) {
            // With no ID to exclude, the comparison with an empty optional is true for every
            // preset, so all names count. Stored names are cleaned first, so a blank one occupies
            // the untitled name.
            return preset.id != excluding && StoreRules::namesClash(cleaned(preset.name), candidate);
        });
    });
}

OffloadPreset PresetStore::add(const OffloadPreset &preset)
{
    OffloadPreset copy = preset;
    copy.name = uniqueName(cleaned(preset.name));
    QList<OffloadPreset> presets = m_presets;
    presets.append(copy);
    setPresets(std::move(presets));
    save();
    // The stored name can differ from the requested one, so callers should go on with the returned
    // copy. Its ID is the one passed in.
    return copy;
}

void PresetStore::update(const OffloadPreset &preset)
{
    for (qsizetype i = 0; i < m_presets.size(); ++i) {
        if (m_presets.at(i).id != preset.id)
            continue;
        // An identical preset costs neither a signal nor a write; an unknown ID falls out of the
        // loop with the same effect.
        if (m_presets.at(i) == preset)
            return;
        QList<OffloadPreset> presets = m_presets;
        presets[i] = preset;
        setPresets(std::move(presets));
        save();
        return;
    }
}

void PresetStore::rename(const QUuid &id, const QString &name)
{
    // Without an edited list from withMember() there is nothing to signal or save.
    if (auto edited = StoreRules::withMember(m_presets, id, &OffloadPreset::name, name)) {
        setPresets(std::move(*edited));
        save();
    }
}

void PresetStore::duplicate(const QUuid &id)
{
    const auto original = preset(id);
    if (!original)
        return;
    OffloadPreset copy = *original;
    // A fresh ID is essential, since lookups, updates and removal all go by ID.
    copy.id = QUuid::createUuid();
    // Only a proposal: "Day 1" becomes "Day 1 Copy", and add() settles any clash, appends the copy
    // at the end and saves.
    copy.name = cleaned(original->name) + QStringLiteral(" Copy");
    add(copy);
}

void PresetStore::move(const std::set<qsizetype> &offsets, qsizetype destination)
{
    setPresets(StoreRules::moveByOffsets(m_presets, offsets, destination));
    save();
}

void PresetStore::remove(const std::set<QUuid> &ids)
{
    if (ids.empty())
        return;
    QList<OffloadPreset> presets = m_presets;
    presets.removeIf([&](const OffloadPreset &p) { return ids.count(p.id) > 0; });
    setPresets(std::move(presets));
    // Cleared before save(), so the file isn't written with the ID of a preset just removed.
    // Listeners to presetsChanged run earlier and can still see the old active ID, for which
    // preset() then returns nothing.
    if (m_activeID && ids.count(*m_activeID))
        setActiveID(std::nullopt);
    save();
}

void PresetStore::markActive(const std::optional<QUuid> &id)
{
    const auto found = preset(id);
    // An ID that matches no preset clears the active one instead of being kept.
    const std::optional<QUuid> active = found ? std::optional<QUuid>(found->id) : std::nullopt;
    if (active == m_activeID)
        return;
    setActiveID(active);
    save();
}

void PresetStore::load()
{
    if (!m_file || !m_file->exists())
        return;
    const Expected<QJsonObject> root = m_file->read();
    if (!root) {
        setLastError(QStringLiteral("Couldn’t read your presets: ") + root.error());
        return;
    }
    const Expected<Contents> contents = decode(*root);
    if (!contents) {
        // The file was read as a JSON object but doesn't hold valid presets. Only this class can
        // tell, so it has to inform the file object.
        m_file->markUnreadable();
        setLastError(QStringLiteral("Couldn’t read your presets: ") + contents.error());
        return;
    }
    setPresets(contents->presets);
    const std::optional<QUuid> activeID = contents->activeID;
    const bool known = activeID && std::any_of(m_presets.cbegin(), m_presets.cend(),
                                               [&](const OffloadPreset &p) { return p.id == *activeID; });
    // An active ID without its preset is dropped in memory only; the file keeps it until the next
    // save.
    setActiveID(known ? activeID : std::nullopt);
}

void PresetStore::save()
{
    if (!m_file)
        return;
    QJsonArray list;
    for (const OffloadPreset &preset : m_presets)
        list.append(preset.toJsonObject());
    QJsonObject root{{QStringLiteral("presets"), list}};
    if (m_activeID)
        root.insert(QStringLiteral("activeID"), StoreJson::uuidText(*m_activeID));
    // A failed write leaves the change in memory and reports it. A successful one clears the last
    // message, even one left by load().
    if (const Expected<void> saved = m_file->write(root); !saved)
        setLastError(QStringLiteral("Couldn’t save your presets: ") + saved.error());
    else
        setLastError(QString());
}

void PresetStore::setPresets(QList<OffloadPreset> presets)
{
    if (presets == m_presets)
        return;
    // Assigned before the signal, so listeners that call presets() get the new list.
    m_presets = std::move(presets);
    Q_EMIT presetsChanged();
}

void PresetStore::setActiveID(std::optional<QUuid> id)
{
    if (id == m_activeID)
        return;
    m_activeID = id;
    Q_EMIT activeIDChanged();
}

void PresetStore::setLastError(QString error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}
