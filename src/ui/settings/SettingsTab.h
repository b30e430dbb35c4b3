#pragma once

#include <QList>
#include <QString>

#include <optional>

// The panes of the settings window, in the order of its tab strip. The raw value is what the defaults key
// "settingsTab" holds.
enum class SettingsTab { general, appearance, presets, destinations, naming, files, cameras };

namespace SettingsTabs {

const QList<SettingsTab> &all();
QString rawValue(SettingsTab tab);
// Exactly the seven raw values, compared case-sensitively; anything else gives nothing.
std::optional<SettingsTab> fromRawValue(const QString &raw);
QString title(SettingsTab tab);
QString symbol(SettingsTab tab);

} // namespace SettingsTabs
