#pragma once

#include "stores/OffloadPreset.h"
#include "stores/StoreFile.h"

#include <QList>
#include <QObject>

#include <optional>
#include <set>

// The user's presets in their order and the active one, kept in "presets.json". Read once at creation; every change
// writes the whole file at once. Owns the naming rules of presets: trimmed, never blank, unique ignoring case.
class PresetStore : public QObject
{
    Q_OBJECT

public:
    explicit PresetStore(std::optional<QString> filePath, QList<OffloadPreset> presets = {},
                         std::optional<QUuid> activeID = std::nullopt, QObject *parent = nullptr);

    // ~/.local/share/Orvel/presets.json, formed anew at each call.
    static QString defaultFilePath();
    static QString untitledName() { return QStringLiteral("Untitled Preset"); }

    const QList<OffloadPreset> &presets() const { return m_presets; }
    const std::optional<QUuid> &activeID() const { return m_activeID; }
    const QString &lastError() const { return m_lastError; } // empty: none

    std::optional<OffloadPreset> preset(const std::optional<QUuid> &id) const;
    QString uniqueName(const QString &wanted, const std::optional<QUuid> &excluding = std::nullopt) const;

    OffloadPreset add(const OffloadPreset &preset);
    void update(const OffloadPreset &preset);
    void rename(const QUuid &id, const QString &name);
    void duplicate(const QUuid &id);
    void move(const std::set<qsizetype> &offsets, qsizetype destination);
    void remove(const std::set<QUuid> &ids);
    void markActive(const std::optional<QUuid> &id);

Q_SIGNALS:
    void presetsChanged();
    void activeIDChanged();
    void lastErrorChanged();

private:
    void load();
    void save();
    void setPresets(QList<OffloadPreset> presets);
    void setActiveID(std::optional<QUuid> id);
    void setLastError(QString error);

    QList<OffloadPreset> m_presets;
    std::optional<QUuid> m_activeID;
    QString m_lastError;
    std::optional<StoreFile> m_file;
};
